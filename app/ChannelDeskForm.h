#pragma once

#include "ChannelDesk.h"

namespace Ui {
class MainWindow;
}

// The widgets of the main window's form that the channel desk drives, picked
// once by the window: the control page's two panels (with their scratch
// labels on the page that is never shown), the centre column and the page
// stack.
ChannelDesk::Widgets channelDeskWidgets(Ui::MainWindow &ui);
