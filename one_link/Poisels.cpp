// Poisel: balance one link on a cart steered by the mouse.
#include "Application.h"
#include "MainUnit.h"

int main(int, char** argv) {
  forms::Application Application(argv[0]);
  Application.SetIcon(QStringLiteral(":/org.poisels.Poisel.svg"));
  Application.SetDesktopFileName(QStringLiteral("org.poisels.Poisel"));
  TForm1 Form1;
  Application.Run(Form1);
}
