// Tandril: balance two links, hinged end to end, on a cart steered by the mouse.
#include "Application.h"
#include "MainUnit.h"

int main(int, char** argv) {
  forms::Application Application(argv[0]);
  Application.SetIcon(QStringLiteral(":/org.poisels.Tandril.svg"));
  Application.SetDesktopFileName(QStringLiteral("org.poisels.Tandril"));
  TForm1 Form1;
  Application.Run(Form1);
}
