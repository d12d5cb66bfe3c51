#include "desktop/application.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <QWidget>
#include <utility>

#include "desktop/helpcontext.h"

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
  if (helpSystem_) {
    helpSystem_->Serve(helpRequests_.back());
  }
}

void Application::SetHelpSystem(std::unique_ptr<HelpSystem> helpSystem) {
  helpSystem_ = std::move(helpSystem);
}

bool Application::ContextHelp(const QWidget* widget) {
  const int context = HelpContextFrom(widget);
  if (context == 0) {
    return false;
  }
  Help(HelpCommand::Context, context);
  return true;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      return !showHints_;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      constexpr Qt::KeyboardModifiers kChords =
          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
      // An open menu takes F1 as its own: no menu item has a help context.
      if (key->key() == Qt::Key_F1 && (key->modifiers() & kChords) == 0 &&
          QApplication::activePopupWidget() == nullptr && watched->isWidgetType()) {
        // The event would climb to the parents and pass here again: answer it once.
        if (ContextHelp(static_cast<QWidget*>(watched))) {
          return true;
        }
      }
      break;
    }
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
