#pragma once

#include "CLuLibClient.h"
#include "CTriggerWidget.h"
#include "WindowChild.h"

#include <QPushButton>

namespace lulib::test {

// What a user does to a connected (or, for Connect, a selected) controller.
enum class UserStep
{
    Connect,
    Read,
    Send,
    Fire,   // the first trigger input's Fire button
};

// The button of the step; null when the window has none for it now.
inline QPushButton* StepButton(CLuLibClient& window, UserStep step)
{
    switch (step) {
    case UserStep::Connect: return test::Child<QPushButton>(window, "m_connectButton");
    case UserStep::Read: return test::Child<QPushButton>(window, "m_readButton");
    case UserStep::Send: return test::Child<QPushButton>(window, "m_sendButton");
    case UserStep::Fire: {
        CTriggerWidget& triggers = *window.GetTriggerWidget();
        return triggers.Rows().isEmpty() ? nullptr : triggers.Rows()[0].fireButton;
    }
    }
    return nullptr;
}

} // namespace lulib::test
