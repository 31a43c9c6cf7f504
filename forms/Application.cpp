// Application start-up, including the choice of X11 under a Wayland session.
#include "Application.h"

#include "Form.h"

namespace forms {

namespace {
// Reading the cursor anywhere on the screen and moving it need X11. Under Wayland, unless the
// user chose a platform, run through XWayland when it is there.
bool ChoosePlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return false;
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
    return false;
  qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}
}  // namespace

Application::Application(char* programName)
    : argv_{programName, nullptr}, platformChosen_(ChoosePlatform()), app_(argc_, argv_) {}

int Application::Run(Form& mainForm) {
  mainForm.ShowCentered();
  return app_.exec();
}

}  // namespace forms
