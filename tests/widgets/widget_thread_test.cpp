// The widget called from a second thread while its own thread assigns captions: every call of
// the other thread is refused with a warning before anything of the widget or the platform
// changes, and the widget's thread gets exactly the signals of its own calls. The same test runs
// under ThreadSanitizer (widget_thread_tsan_tests), which must report nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "widgets/scrivet_widget.h"

namespace {

using scrivet::ScrivetWidget;

// Counts the widget's refusals, from whichever thread, and keeps them off the test's output.
std::atomic<int> g_refusals{0};
QtMessageHandler g_previous = nullptr;
void CountRefusals(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.endsWith(QLatin1String("it is called only from the thread that made it"))) {
    g_refusals.fetch_add(1);
    return;
  }
  g_previous(type, context, message);
}

struct Emitted {
  QString caption;
  bool on_widget_thread;
};

TEST(ScrivetWidgetThreads, CallsFromAnotherThreadAreRefusedBeforeAnythingChanges) {
  ScrivetWidget widget;
  ASSERT_TRUE(widget.isCreated()) << widget.creationError().toStdString();
  QThread* const own = QThread::currentThread();
  std::mutex emitted_mutex;
  std::vector<Emitted> captions;
  int draw_x_signals = 0;
  // Connected directly: a signal sent on the other thread would run its slot there.
  QObject::connect(&widget, &ScrivetWidget::captionChanged, [&](const QString& caption) {
    const std::lock_guard lock(emitted_mutex);
    captions.push_back({caption, QThread::currentThread() == own});
  });
  QObject::connect(&widget, &ScrivetWidget::drawXChanged, [&](int) {
    const std::lock_guard lock(emitted_mutex);
    ++draw_x_signals;
  });
  g_refusals = 0;
  g_previous = qInstallMessageHandler(CountRefusals);

  std::atomic<bool> started{false}, done{false};
  int other_calls = 0;
  bool other_saw_only_defaults = true;
  std::thread other([&] {
    started = true;
    while (!done || other_calls == 0) {
      widget.setCaption(QStringLiteral("<b>from the other thread"));
      widget.setDrawX(900);
      other_saw_only_defaults = other_saw_only_defaults && widget.caption().isEmpty() &&
                                widget.drawX() == 0 && widget.image().isNull() &&
                                widget.sizeHint() == QSize(320, 240);
      other_calls += 6;
    }
  });
  while (!started) std::this_thread::yield();
  constexpr int kOwnCalls = 100;
  for (int i = 0; i < kOwnCalls; ++i) widget.setCaption(QStringLiteral("own %1").arg(i));
  done = true;
  other.join();
  QCoreApplication::processEvents();  // a change report posted from the wrong thread would come
  qInstallMessageHandler(g_previous);

  EXPECT_TRUE(other_saw_only_defaults);
  EXPECT_EQ(g_refusals.load(), other_calls);
  ASSERT_EQ(captions.size(), std::size_t{kOwnCalls});
  for (int i = 0; i < kOwnCalls; ++i) {
    EXPECT_EQ(captions[i].caption, QStringLiteral("own %1").arg(i));
    EXPECT_TRUE(captions[i].on_widget_thread);
  }
  EXPECT_EQ(draw_x_signals, 0);
  EXPECT_EQ(widget.caption(), QStringLiteral("own %1").arg(kOwnCalls - 1));
  EXPECT_EQ(widget.drawX(), 0);
}

}  // namespace
