// Timer with idempotent enable and disable.
#include "Timer.h"

namespace forms {

Timer::Timer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer(this);
  });
}

Timer::Timer(QObject* parent, int interval, std::function<void(QObject* sender)> onTimer)
    : Timer(parent) {
  OnTimer = std::move(onTimer);
  SetInterval(interval);
  SetEnabled(true);
}

void Timer::SetEnabled(bool enabled) {
  // QTimer::start() restarts a running timer, which would shift every later tick.
  if (enabled && !timer_.isActive()) timer_.start();
  if (!enabled) timer_.stop();
}

}  // namespace forms
