#include "platform/application.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QStatusTipEvent>
#include <QWidget>
#include <utility>

namespace veskor {

namespace {

std::pair<QString, QString> SplitHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  if (bar < 0) {
    return {hint, QString()};
  }
  return {hint.left(bar), hint.mid(bar + 1)};
}

}  // namespace

Application::Application(QApplication& app) : app_(app) {
  app_.installEventFilter(this);
  // aboutToBlock fires each time the loop is about to wait, which is what an idle event is.
  connect(QAbstractEventDispatcher::instance(app_.thread()),
          &QAbstractEventDispatcher::aboutToBlock, this, &Application::Idle);
}

Application::~Application() {
  app_.removeEventFilter(this);
}

void Application::SetTitle(const QString& title) {
  title_ = title;
  // The application name, not the display name: Qt would append a display name to every
  // window caption.
  QCoreApplication::setApplicationName(title);
}

void Application::ProcessMessages() {
  QCoreApplication::processEvents();
}

void Application::Help(HelpCommand command, int data) {
  helpRequests_.push_back({helpFile_, command, data});
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      return !showHints_;
    case QEvent::StatusTip: {
      // The event climbs the parent chain and passes here once per step: report a change once.
      const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
      if (tip != hint_) {
        hint_ = tip;
        if (onHint_) {
          onHint_();
        }
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void Application::Idle() {
  // A handler that runs a modal loop or processes events would re-enter here.
  if (!onIdle_ || inIdle_) {
    return;
  }
  inIdle_ = true;
  onIdle_();
  inIdle_ = false;
}

void SetHint(QWidget& widget, const QString& hint) {
  const auto [tip, status] = SplitHint(hint);
  widget.setToolTip(tip);
  widget.setStatusTip(status);
}

void SetHint(QAction& action, const QString& hint) {
  const auto [tip, status] = SplitHint(hint);
  action.setToolTip(tip);
  action.setStatusTip(status);
}

}  // namespace veskor
