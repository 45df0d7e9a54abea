#pragma once

#include "ChannelState.h"

#include <QPixmap>
#include <QString>

class ElidedLabel;
class QAbstractButton;
class QLabel;
class QProgressBar;
struct FilterCounts;

// The widgets of one channel's panel on the control page and what they show:
// the loaded client (picture, name, queue title), the list's total and skip
// counts, the countdown's times and frequency, the progress bar, and the
// channel's Start and Stop buttons. Also the channel's hidden scratch labels,
// through which a swap passes the panel's texts.
class ChannelPanel
{
public:
    // The widgets of one channel's panel (the _A or _B ones of the control
    // page) and its scratch labels on the page that is never shown.
    struct Widgets
    {
        QString placeholder;      // the picture of an empty panel
        QLabel *avatar;           // UserAvatarChannel_A
        QLabel *name;             // label_TherapyClientName_A
        QLabel *therapyName;      // label_TherapyName_A
        QLabel *therapyRunTime;   // label_TherapyRunTime_A
        QLabel *frequencyRunTime; // label_FrequencyRunTime_A
        QLabel *currentFrequency; // label_CurrentFrequency_A
        QLabel *overRange;        // label_HPF_A_Count
        QLabel *underRange;       // label_LPF_A_Count
        QLabel *duplicates;       // label_DUP_A_Count
        QProgressBar *progress;   // progressBar_A
        QAbstractButton *start;   // toolButton_StartTherapyA
        QAbstractButton *stop;    // toolButton_StopTherapyA
        // label_Temp_A_ClientName, _TherapyName, _TherapyTime, _TherapyHPF,
        // _TherapyLPF, _TherapyDUP: the six texts a swap passes on, in the
        // order of the panel's own.
        QLabel *scratch[6];
    };

    explicit ChannelPanel(const Widgets &widgets);

    // The panel as the page starts and as Clear leaves it: placeholder
    // picture, "Load", "Therapy", zero times and counts, no progress.
    void showEmpty();

    // The client's name on one line, cut as the title is; clientName() gives
    // it whole.
    void showClientName(const QString &name);
    QString clientName() const;
    // The queue's title on one line, cut where the panel is too narrow for
    // it and whole as its tool tip; title() gives it whole.
    void showTitle(const QString &title);
    QString title() const;
    // The picture of the loaded client; the label is made visible.
    void showPicture(const QPixmap &picture);
    void showPlaceholderPicture();
    QPixmap picture() const;

    // The list's total as a time text and the progress range, and the
    // filter's skip counts as "Skipped <n>".
    void showTotals(qint64 totalMs, const FilterCounts &skipped);
    // The loaded list's texts without totals: total "00:00:00", counts "0".
    void showNoTotals();

    // One countdown tick: the list's time left (label and progress) and the
    // frequency now playing; then the step's time left.
    void showTimeLeft(qint64 therapyTimeLeft, const QString &frequency);
    void showStepTime(const QString &text);
    // The end-of-run reset: "00:00:00", "Finished" and "0 Hz".
    void showFinished();
    // A run that could not play: the list's whole time again, "00:00:00" and
    // "0 Hz" — not "Finished", since nothing was played to its end.
    void showNotPlayed(qint64 totalMs);

    // Start enabled and Stop disabled while idle, the other way while running.
    void showRunning(bool running);

    int progressMaximum() const;
    void setProgressMaximum(int maximum);

    // Swap: this panel's six texts (name, title, total, three counts) into
    // its scratch labels, and the six texts of another panel's scratch labels
    // onto this panel.
    void copyTextsToScratch();
    void takeTextsFromScratchOf(const ChannelPanel &other);

    QAbstractButton *startButton() const { return start; }
    QAbstractButton *stopButton() const { return stop; }

    // A picture passed on the way the panels exchange pictures: as JPEG of
    // quality 100, decoded again.
    static QPixmap reencoded(const QPixmap &picture);

private:
    // The six texts a swap exchanges, in one order for the panel and its
    // scratch labels.
    struct SixTexts
    {
        QLabel *labels[6];
    };
    static constexpr int NameText = 0;
    static constexpr int TitleText = 1;
    SixTexts panelTexts() const;
    // The name's and the title's cutters; null for the other texts.
    ElidedLabel *elidedText(int index) const;
    // One of the six texts of the panel; the name and the title whole.
    QString panelText(int index) const;
    void showPanelText(int index, const QString &text);

    QString placeholder;
    QLabel *avatar;
    QLabel *name;
    QLabel *therapyName;
    ElidedLabel *shownName;  // on name
    ElidedLabel *shownTitle; // on therapyName
    QLabel *therapyRunTime;
    QLabel *frequencyRunTime;
    QLabel *currentFrequency;
    QLabel *overRange;
    QLabel *underRange;
    QLabel *duplicates;
    QProgressBar *progress;
    QAbstractButton *start;
    QAbstractButton *stop;
    SixTexts scratch;
};
