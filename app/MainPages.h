#pragma once

// Indexes of the main window's pages in MainStackWidget. The window and its
// helper classes switch pages by these numbers, so they live apart from both.
namespace MainPages {
enum Page
{
    ClientsPage = 0,
    TherapyPage = 1,
    ControlPage = 2,
    StoragePage = 3,
    WelcomePage = 4
};
}
