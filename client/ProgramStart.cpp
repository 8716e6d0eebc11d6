#include "ProgramStart.h"

#include "CLuLibClient.h"
#include "ClientStyle.h"
#include "DesktopIdentity.h"
#include "SnapshotFolder.h"
#include "TerminationSignals.h"

#include <QApplication>

// Outside the namespace: the macro declares the collection's function.
static void RegisterClientImages()
{
    Q_INIT_RESOURCE(LuLibClient);
}

namespace lulib {

namespace {

void Call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

void EndStep(CStepTimes* steps, const char* name)
{
    if (steps)
        steps->EndStep(name);
}

} // namespace

int RunClientProgram(int argc, char** argv, const ProgramStartHooks& hooks)
{
    if (hooks.steps)
        hooks.steps->Start();
    RegisterClientImages();
    SelectClientStyle();
    EndStep(hooks.steps, "SelectClientStyle");
    QApplication application(argc, argv);
    EndStep(hooks.steps, "MakeApplication");
    Call(hooks.applicationMade);
    ShowAsDesktopProgram();
    EndStep(hooks.steps, "ShowAsDesktopProgram");
    // Before the window makes its snapshot folder: a signal from then on
    // ends the program as a close does, and the folder goes with it.
    CTerminationSignals terminationSignals;
    EndStep(hooks.steps, "InstallTerminationSignals");
    // What runs that were killed left behind.
    RemoveStaleSnapshotFolders();
    EndStep(hooks.steps, "RemoveStaleSnapshotFolders");
    CLuLibClient window;
    EndStep(hooks.steps, "MakeWindow");
    if (hooks.windowMade)
        hooks.windowMade(window);
    window.show();
    EndStep(hooks.steps, "ShowWindow");
    Call(hooks.windowShown);
    return application.exec();
}

} // namespace lulib
