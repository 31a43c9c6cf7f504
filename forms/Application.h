// The application object: sets up Qt and runs the message loop for one main window.
#pragma once

#include <memory>

#include <QApplication>

namespace forms {

class Form;

class Application {
 public:
  // The command line is not read: Qt sees the program's name alone.
  explicit Application(char* programName);
  ~Application();

  // Gives every window the icon drawn in an SVG file or resource.
  void SetIcon(const QString& svg);
  // Names the program's launcher (its desktop file, without .desktop), by which a desktop ties the
  // running window to it: natively on Wayland it is the window's app id.
  void SetDesktopFileName(const QString& id) { QGuiApplication::setDesktopFileName(id); }

  // Shows the main window and handles its messages until it is closed, then ends the program with
  // the loop's status, at once: nothing of Qt is torn down.
  [[noreturn]] void Run(Form& mainForm);

 private:
  int argc_ = 1;
  char* argv_[2];
  // Made in the constructor, once the platform is chosen and Qt's messages pass through the
  // start-up's handler.
  std::unique_ptr<QApplication> app_;
};

}  // namespace forms
