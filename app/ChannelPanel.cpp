#include "ChannelPanel.h"
#include "ui_MainWindow.h"

#include "FrequencyFilter.h"
#include "TimeText.h"
#include "WindowText.h"

#include <QBuffer>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00");
const QString ZeroCount = QStringLiteral("0");

QString skipped(int count)
{
    return QStringLiteral("Skipped ") + QString::number(count);
}

} // namespace

ChannelPanel::ChannelPanel(Ui::MainWindow &ui, Channel channel)
{
    // Each widget of the panel, of channel A or of channel B.
    const auto pick = [channel](auto *ofA, auto *ofB) { return channel == Channel::A ? ofA : ofB; };
    placeholder = pick(":/assets/Side_A.jpg", ":/assets/Side_B.jpg");
    avatar = pick(ui.UserAvatarChannel_A, ui.UserAvatarChannel_B);
    name = pick(ui.label_TherapyClientName_A, ui.label_TherapyClientName_B);
    therapyName = pick(ui.label_TherapyName_A, ui.label_TherapyName_B);
    therapyRunTime = pick(ui.label_TherapyRunTime_A, ui.label_TherapyRunTime_B);
    frequencyRunTime = pick(ui.label_FrequencyRunTime_A, ui.label_FrequencyRunTime_B);
    currentFrequency = pick(ui.label_CurrentFrequency_A, ui.label_CurrentFrequency_B);
    overRange = pick(ui.label_HPF_A_Count, ui.label_HPF_B_Count);
    underRange = pick(ui.label_LPF_A_Count, ui.label_LPF_B_Count);
    duplicates = pick(ui.label_DUP_A_Count, ui.label_DUP_B_Count);
    progress = pick(ui.progressBar_A, ui.progressBar_B);
    start = pick(ui.toolButton_StartTherapyA, ui.toolButton_StartTherapyB);
    stop = pick(ui.toolButton_StopTherapyA, ui.toolButton_StopTherapyB);
    scratch = {{pick(ui.label_Temp_A_ClientName, ui.label_Temp_B_ClientName),
                pick(ui.label_Temp_A_TherapyName, ui.label_Temp_B_TherapyName),
                pick(ui.label_Temp_A_TherapyTime, ui.label_Temp_B_TherapyTime),
                pick(ui.label_Temp_A_TherapyHPF, ui.label_Temp_B_TherapyHPF),
                pick(ui.label_Temp_A_TherapyLPF, ui.label_Temp_B_TherapyLPF),
                pick(ui.label_Temp_A_TherapyDUP, ui.label_Temp_B_TherapyDUP)}};
    // Names and titles are typed by users: shown as they were typed, never
    // read as markup.
    name->setTextFormat(Qt::PlainText);
    therapyName->setTextFormat(Qt::PlainText);
}

void ChannelPanel::showEmpty()
{
    avatar->setPixmap(QPixmap(placeholder));
    name->setText(windowText("Load"));
    therapyName->setText(windowText("Therapy"));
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
    name->setText(text);
}

QString ChannelPanel::clientName() const
{
    return name->text();
}

void ChannelPanel::showTitle(const QString &title)
{
    therapyName->setText(title);
}

QString ChannelPanel::title() const
{
    return therapyName->text();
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
    showTimeLeft(totalMs, QStringLiteral("0 Hz"));
}

void ChannelPanel::showRunning(bool running)
{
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

void ChannelPanel::copyTextsToScratch()
{
    const SixTexts shown = panelTexts();
    for (int i = 0; i < 6; ++i)
        scratch.labels[i]->setText(shown.labels[i]->text());
}

void ChannelPanel::takeTextsFromScratchOf(const ChannelPanel &other)
{
    const SixTexts shown = panelTexts();
    for (int i = 0; i < 6; ++i)
        shown.labels[i]->setText(other.scratch.labels[i]->text());
}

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
