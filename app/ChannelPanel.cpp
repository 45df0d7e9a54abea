/*
 * Shows one channel on its panel widgets: the picture, the name and title, the total and remaining
 * time, the frequency, the skipped counts, the progress bar and Start/Stop. Indexes 0 to 5 address
 * six texts: name, title, run time and three counts. Those texts can be copied into the panel's
 * scratch labels and taken from another panel's scratch. When both panels copy out first, two
 * panels can exchange their texts.
 */
#include "ChannelPanel.h"

#include "ElidedLabel.h"
#include "FrequencyFilter.h"
#include "TimeText.h"
#include "WindowText.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QProgressBar>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00");
const QString ZeroCount = QStringLiteral("0");

// Gives a count as "Skipped 3"; showEmpty and showNoTotals set the plain "0" instead.
QString skipped(int count)
{
    return QStringLiteral("Skipped ") + QString::number(count);
}

} // namespace

// Name and title texts are set and read through the ElidedLabel objects returned for those two
// labels, not on the labels directly.
ChannelPanel::ChannelPanel(const Widgets &w)
    : placeholder(w.placeholder), avatar(w.avatar), name(w.name), therapyName(w.therapyName),
      shownName(ElidedLabel::on(w.name)), shownTitle(ElidedLabel::on(w.therapyName)),
      therapyRunTime(w.therapyRunTime), frequencyRunTime(w.frequencyRunTime),
      currentFrequency(w.currentFrequency), overRange(w.overRange), underRange(w.underRange),
      duplicates(w.duplicates), progress(w.progress), start(w.start),
      stop(w.stop), scratch{{w.scratch[0], w.scratch[1], w.scratch[2], w.scratch[3], w.scratch[4],
                             w.scratch[5]}}
{
    // Names and titles are typed by users: shown as they were typed, never
    // read as markup.
    name->setTextFormat(Qt::PlainText);
    therapyName->setTextFormat(Qt::PlainText);
}

void ChannelPanel::showEmpty()
{
    avatar->setPixmap(QPixmap(placeholder));
    showClientName(windowText("Load"));
    showTitle(windowText("Therapy"));
    therapyRunTime->setText(ZeroTime);
    frequencyRunTime->setText(ZeroTime);
    currentFrequency->setText(QStringLiteral("0 Hz"));
    overRange->setText(ZeroCount);
    underRange->setText(ZeroCount);
    duplicates->setText(ZeroCount);
    progress->reset();
}

void ChannelPanel::showClientName(const QString &text)
{
    shownName->setText(text);
}

QString ChannelPanel::clientName() const
{
    return shownName->text();
}

void ChannelPanel::showTitle(const QString &title)
{
    shownTitle->setText(title);
}

QString ChannelPanel::title() const
{
    return shownTitle->text();
}

void ChannelPanel::showPicture(const QPixmap &picture)
{
    avatar->setPixmap(picture);
    avatar->setVisible(true);
}

void ChannelPanel::showPlaceholderPicture()
{
    avatar->setPixmap(QPixmap(placeholder));
}

QPixmap ChannelPanel::picture() const
{
    return avatar->pixmap(Qt::ReturnByValue);
}

void ChannelPanel::showTotals(qint64 totalMs, const FilterCounts &skippedSteps)
{
    therapyRunTime->setText(msToTime(totalMs));
    // The bar holds an int; a list longer than that shows a full range.
    progress->setRange(0, clampToInt(totalMs));
    overRange->setText(skipped(skippedSteps.overRange));
    underRange->setText(skipped(skippedSteps.underRange));
    duplicates->setText(skipped(skippedSteps.duplicates));
}

void ChannelPanel::showNoTotals()
{
    therapyRunTime->setText(ZeroTime);
    overRange->setText(ZeroCount);
    underRange->setText(ZeroCount);
    duplicates->setText(ZeroCount);
}

void ChannelPanel::showTimeLeft(qint64 therapyTimeLeft, const QString &frequency)
{
    therapyRunTime->setText(msToTime(therapyTimeLeft));
    // The bar's maximum is the total from showTotals, so the bar shrinks toward zero as time runs
    // out.
    progress->setValue(clampToInt(therapyTimeLeft));
    currentFrequency->setText(frequency);
}

void ChannelPanel::showStepTime(const QString &text)
{
    frequencyRunTime->setText(text);
}

void ChannelPanel::showFinished()
{
    frequencyRunTime->setText(ZeroTime);
    therapyRunTime->setText(QStringLiteral("Finished"));
    currentFrequency->setText(QStringLiteral("0 Hz"));
}

void ChannelPanel::showNotPlayed(qint64 totalMs)
{
    frequencyRunTime->setText(ZeroTime);
    // After a failed run the whole total shows again as time left, with no frequency.
    showTimeLeft(totalMs, QStringLiteral("0 Hz"));
}

void ChannelPanel::showRunning(bool running)
{
    // Start and Stop are always enabled opposite to each other.
    start->setEnabled(!running);
    stop->setEnabled(running);
}

int ChannelPanel::progressMaximum() const
{
    return progress->maximum();
}

void ChannelPanel::setProgressMaximum(int maximum)
{
    progress->setMaximum(maximum);
}

ChannelPanel::SixTexts ChannelPanel::panelTexts() const
{
    return {{name, therapyName, therapyRunTime, overRange, underRange, duplicates}};
}

ElidedLabel *ChannelPanel::elidedText(int index) const
{
    // Only the name and title indexes have an elided label; every other index gives null, so
    // callers fall back to the plain label.
    return index == NameText ? shownName : index == TitleText ? shownTitle : nullptr;
}

QString ChannelPanel::panelText(int index) const
{
    if (const ElidedLabel *elided = elidedText(index))
        return elided->text();
    // The index must lie between 0 and 5, the six entries of labels.
    return panelTexts().labels[index]->text();
}

void ChannelPanel::showPanelText(int index, const QString &text)
{
    if (ElidedLabel *elided = elidedText(index))
        elided->setText(text);
    else
        panelTexts().labels[index]->setText(text);
}

void ChannelPanel::copyTextsToScratch()
{
    // All six texts are copied before either panel takes any, so a swap cannot overwrite a source
    // it has not yet read.
    for (int i = 0; i < 6; ++i)
        scratch.labels[i]->setText(panelText(i));
}

void ChannelPanel::takeTextsFromScratchOf(const ChannelPanel &other)
{
    // Reads the other panel's scratch labels, not its live texts, so this still works after that
    // panel has already taken this one's texts.
    for (int i = 0; i < 6; ++i)
        showPanelText(i, other.scratch.labels[i]->text());
}

// Saves the picture as JPEG at quality 100 and decodes the bytes into a new pixmap. A picture that
// does not save leaves no bytes, which gives a null pixmap.
QPixmap ChannelPanel::reencoded(const QPixmap &picture)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 100);
    QPixmap copy;
    copy.loadFromData(jpeg, "JPG");
    return copy;
}
