// The application object as a program makes it, on Qt's offscreen platform: its start-up, the
// icon it gives every window, and the message loop that ends with the main window.
#include <gtest/gtest.h>

#include <cstdio>

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include "Application.h"
#include "Form.h"

namespace {
forms::Application* application = nullptr;
}  // namespace

TEST(Application, EveryWindowGetsTheIconAtEverySizeADesktopAsksFor) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile svg(folder.filePath(QStringLiteral("icon.svg")));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  // A disc: what lies outside it stays transparent, as around the games' drawings.
  svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
            R"(<circle cx="5" cy="5" r="5" fill="#ff0000"/></svg>)");
  svg.close();
  application->SetIcon(svg.fileName());
  const QIcon icon = QGuiApplication::windowIcon();
  const QList<QSize> sizes = icon.availableSizes();
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(Qt::red));  // drawn, not blank
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
      EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << ", " << corner.y();
  }
}

TEST(Application, RunShowsTheMainWindowActivatedAndEndsTheProgramWhenItCloses) {
  // Run ends the program itself, so it runs in a child of its own; what it saw is told there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    forms::Form form;
    form.SetClientSize(300, 200);
    int activations = 0;
    form.OnActivate = [&](QObject*) { ++activations; };
    QTimer::singleShot(50, &form, [&] {
      std::fprintf(stderr, "shown %d, activated %d times\n", form.isVisible() ? 1 : 0, activations);
      form.close();
    });
    // A loop that the closed window did not end is ended here, with another status.
    QTimer::singleShot(5000, &form, [] { QCoreApplication::exit(3); });
    application->Run(form);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "(^|\n)shown 1, activated 1 times\n$");
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  forms::Application app(argv[0]);
  application = &app;
  return RUN_ALL_TESTS();
}
