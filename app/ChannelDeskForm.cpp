/*
 * Builds the channel desk's widget set from the generated main-window form. One helper fills a
 * channel's panel widgets by taking the A or B member of each pair. The desk set then adds the
 * page stack, the centre buttons and the volume sliders.
 */
#include "ChannelDeskForm.h"
#include "ui_MainWindow.h"

namespace {

ChannelPanel::Widgets panelWidgets(Ui::MainWindow &ui, Channel channel)
{
    // Returns the A or B pointer of one pair. Because the parameters are auto*, the placeholder
    // path literals decay to pointers and pass through the same helper.
    const auto pick = [channel](auto *ofA, auto *ofB) { return channel == Channel::A ? ofA : ofB; };
    // Braces fill ChannelPanel::Widgets by position, so this order must follow its members. The
    // inner braces fill the six scratch labels in panelTexts order: name, title, run time, then
    // the HPF, LPF and DUP counts.
    return {pick(":/assets/Side_A.jpg", ":/assets/Side_B.jpg"),
            pick(ui.UserAvatarChannel_A, ui.UserAvatarChannel_B),
            pick(ui.label_TherapyClientName_A, ui.label_TherapyClientName_B),
            pick(ui.label_TherapyName_A, ui.label_TherapyName_B),
            pick(ui.label_TherapyRunTime_A, ui.label_TherapyRunTime_B),
            pick(ui.label_FrequencyRunTime_A, ui.label_FrequencyRunTime_B),
            pick(ui.label_CurrentFrequency_A, ui.label_CurrentFrequency_B),
            pick(ui.label_HPF_A_Count, ui.label_HPF_B_Count),
            pick(ui.label_LPF_A_Count, ui.label_LPF_B_Count),
            pick(ui.label_DUP_A_Count, ui.label_DUP_B_Count),
            pick(ui.progressBar_A, ui.progressBar_B),
            pick(ui.toolButton_StartTherapyA, ui.toolButton_StartTherapyB),
            pick(ui.toolButton_StopTherapyA, ui.toolButton_StopTherapyB),
            {pick(ui.label_Temp_A_ClientName, ui.label_Temp_B_ClientName),
             pick(ui.label_Temp_A_TherapyName, ui.label_Temp_B_TherapyName),
             pick(ui.label_Temp_A_TherapyTime, ui.label_Temp_B_TherapyTime),
             pick(ui.label_Temp_A_TherapyHPF, ui.label_Temp_B_TherapyHPF),
             pick(ui.label_Temp_A_TherapyLPF, ui.label_Temp_B_TherapyLPF),
             pick(ui.label_Temp_A_TherapyDUP, ui.label_Temp_B_TherapyDUP)}};
}

} // namespace

ChannelDesk::Widgets channelDeskWidgets(Ui::MainWindow &ui)
{
    // Both panels come from the same helper, so they differ only in which member of each pair they
    // receive.
    return {ui.MainStackWidget,
            ui.toolButton_Center_StartBoth,
            ui.toolButton_Center_StopBoth,
            ui.toolButton_Center_Clone_A,
            ui.toolButton_Center_Clone_B,
            ui.toolButton_Center_SwapChannels,
            ui.horizontalSlider_Volume_A,
            ui.horizontalSlider_Volume_B,
            panelWidgets(ui, Channel::A),
            panelWidgets(ui, Channel::B)};
}
