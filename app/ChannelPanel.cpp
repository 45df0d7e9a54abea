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
    if (channel == Channel::A) {
        placeholder = QStringLiteral(":/assets/Side_A.jpg");
        avatar = ui.UserAvatarChannel_A;
        name = ui.label_TherapyClientName_A;
        therapyName = ui.label_TherapyName_A;
        therapyRunTime = ui.label_TherapyRunTime_A;
        frequencyRunTime = ui.label_FrequencyRunTime_A;
        currentFrequency = ui.label_CurrentFrequency_A;
        overRange = ui.label_HPF_A_Count;
        underRange = ui.label_LPF_A_Count;
        duplicates = ui.label_DUP_A_Count;
        progress = ui.progressBar_A;
        start = ui.toolButton_StartTherapyA;
        stop = ui.toolButton_StopTherapyA;
        scratch = {{ui.label_Temp_A_ClientName, ui.label_Temp_A_TherapyName,
                    ui.label_Temp_A_TherapyTime, ui.label_Temp_A_TherapyHPF,
                    ui.label_Temp_A_TherapyLPF, ui.label_Temp_A_TherapyDUP}};
    } else {
        placeholder = QStringLiteral(":/assets/Side_B.jpg");
        avatar = ui.UserAvatarChannel_B;
        name = ui.label_TherapyClientName_B;
        therapyName = ui.label_TherapyName_B;
        therapyRunTime = ui.label_TherapyRunTime_B;
        frequencyRunTime = ui.label_FrequencyRunTime_B;
        currentFrequency = ui.label_CurrentFrequency_B;
        overRange = ui.label_HPF_B_Count;
        underRange = ui.label_LPF_B_Count;
        duplicates = ui.label_DUP_B_Count;
        progress = ui.progressBar_B;
        start = ui.toolButton_StartTherapyB;
        stop = ui.toolButton_StopTherapyB;
        scratch = {{ui.label_Temp_B_ClientName, ui.label_Temp_B_TherapyName,
                    ui.label_Temp_B_TherapyTime, ui.label_Temp_B_TherapyHPF,
                    ui.label_Temp_B_TherapyLPF, ui.label_Temp_B_TherapyDUP}};
    }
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
