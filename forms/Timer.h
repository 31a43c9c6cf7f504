// A periodic timer whose ticks arrive on the user-interface thread.
#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace forms {

class Timer : public QObject {
 public:
  explicit Timer(QObject* parent = nullptr);
  // A timer as a window loads it: running from the start, ticks going to the handler.
  Timer(QObject* parent, int interval, std::function<void(QObject* sender)> onTimer);

  int Interval() const { return timer_.interval(); }  // ms
  void SetInterval(int ms) { timer_.setInterval(ms); }

  bool Enabled() const { return timer_.isActive(); }
  // Enabling a stopped timer starts a new period; enabling a running one leaves its rhythm alone.
  void SetEnabled(bool enabled);

  std::function<void(QObject* sender)> OnTimer;

 private:
  QTimer timer_;
};

}  // namespace forms
