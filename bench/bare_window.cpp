// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's limit for the start-up benchmark: a plain Qt window with the game window's
// widget set and idle screen (a menu, a toolbar panel with two buttons, a status bar with two
// panels, 28 captioned panels, an edit, three buttons, a memo and three picture boxes, in a
// scroll area), the same font and window size, but no game, no artwork and no code page: the
// pictures are plain fills. Built twice: bench_bare, and bench_bare_audio, which also opens what
// the game opens for its cues on Linux (a libpulse connection to the sound server and a corked,
// filled stream per cue, on a thread of its own as the window is shown), so that the sound
// path's own cost can be told apart.
//
// It prints nothing; paint_watch measures it from outside.

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>

#ifdef BENCH_WITH_AUDIO
#include <QFile>
#include <cstdint>
#include <pulse/pulseaudio.h>
#include <thread>
#endif

namespace {

const char* const Family = "ＭＳ Ｐゴシック";

QFont Font(int pixelSize, bool bold = false) {
    QFont font(QString::fromUtf8(Family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFrame* Panel(QWidget* parent, const QRect& geometry, const QColor& color, const QString& caption,
              const QFont& font) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* label = new QLabel(caption, panel);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    layout->addWidget(label);
    panel->setGeometry(geometry);
    return panel;
}

// A picture box without a picture: one plain colour.
class Fill : public QWidget {
public:
    Fill(QWidget* parent, const QRect& geometry, const QColor& color)
        : QWidget(parent), color_(color) {
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

#ifdef BENCH_WITH_AUDIO
// The five cues as the game keeps them: one connection to the sound server (libpulse), made on
// a thread of its own while the window is shown, and one playback stream per file, corked and
// filled with the file's samples.
void OpenCues() {
    std::thread([] {
        pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
        pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bare");
        pa_context_set_state_callback(
            context,
            [](pa_context*, void* l) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
            },
            loop);
        pa_threaded_mainloop_start(loop);
        pa_threaded_mainloop_lock(loop);
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
               pa_context_get_state(context) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(loop);
        for (const char* name :
             {"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav", "bingo3.wav"}) {
            QFile file(QString::fromLatin1(name));
            if (pa_context_get_state(context) != PA_CONTEXT_READY ||
                !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray samples = file.readAll().mid(44); // the plain header
            const pa_sample_spec format{PA_SAMPLE_S16LE, 44100, 1};
            pa_stream* stream = pa_stream_new(context, name, &format, nullptr);
            pa_buffer_attr buffer{std::uint32_t(samples.size()), std::uint32_t(-1),
                                  std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1)};
            pa_stream_set_state_callback(
                stream,
                [](pa_stream*, void* l) {
                    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
                },
                loop);
            pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_START_CORKED, nullptr,
                                       nullptr);
            while (pa_stream_get_state(stream) == PA_STREAM_CREATING)
                pa_threaded_mainloop_wait(loop);
            if (pa_stream_get_state(stream) == PA_STREAM_READY)
                pa_stream_write(stream, samples.constData(), std::size_t(samples.size()), nullptr,
                                0, PA_SEEK_RELATIVE);
        }
        pa_threaded_mainloop_unlock(loop);
    }).detach();
}
#endif

class BareWindow : public QMainWindow {
public:
    BareWindow() {
        setFont(Font(12));
        setWindowTitle(QStringLiteral("Tangomasu"));
        auto* file = menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
        file->addAction(QString::fromUtf8("パズルの開始(&N)"));
        file->addSeparator();
        file->addAction(QString::fromUtf8("終了(&X)"));
        auto* help = menuBar()->addMenu(QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
        help->addAction(QString::fromUtf8("目次(&C)"));
        help->addAction(QString::fromUtf8("ﾄﾋﾟｯｸの検索(&S)..."));
        help->addAction(QString::fromUtf8("ﾍﾙﾌﾟの使い方(&H)"));
        help->addAction(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));

        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* client = new QWidget;
        scroll->setWidget(client);
        setCentralWidget(scroll);

        auto* image1 = new Fill(client, QRect(0, 32, 630, 377), QColor(0, 128, 128));
        auto* image2 = new Fill(client, QRect(90, 355, 357, 50), QColor(255, 255, 0));
        new Fill(client, QRect(80, 40, 481, 361), QColor(0, 0, 128)); // the title, shown
        auto* edit = new QLineEdit(client);
        edit->setGeometry(496, 112, 89, 20);
        QList<QWidget*> hidden{image1, image2, edit};
        for (int k = 1; k <= 25; ++k) {
            const QRect cell(32 + 88 * ((k - 1) % 5), 68 + 56 * ((k - 1) / 5), 84, 52);
            hidden << Panel(client, cell, k == 13 ? Qt::red : Qt::blue,
                            k == 13 ? QStringLiteral("Tangomasu") : QString(), Font(13, true));
        }
        int y = 152;
        for (const char* caption : {"OK", "ｷｬﾝｾﾙ", "ﾋﾝﾄ"}) {
            auto* button = new QPushButton(QString::fromUtf8(caption), client);
            button->setGeometry(496, y, 75, 25);
            y += 40;
            hidden << button;
        }
        auto* toolbar = Panel(client, QRect(0, 0, 640, 33), QColor(192, 192, 192), {}, Font(12));
        for (int x : {8, 40}) {
            auto* button = new QToolButton(toolbar);
            button->setGeometry(x, 4, 25, 25);
        }
        hidden << Panel(client, QRect(496, 56, 73, 25), QColor(192, 192, 192), {}, Font(12));
        auto* memo = new QPlainTextEdit(client);
        memo->setGeometry(496, 272, 89, 129);
        memo->setFont(Font(13));
        hidden << memo;
        hidden << Panel(client, QRect(144, 360, 201, 33), Qt::red,
                        QString::fromUtf8("リーチだよ。がんばって！"), Font(16));
        for (QWidget* w : hidden)
            w->hide();

        auto* status = new QStatusBar(this);
        status->setFixedHeight(22);
        auto* first = new QLabel(
            QString::fromUtf8("左のボタンを押すとＴａｎｇｏｍａｓｕが始まります。"), status);
        first->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        first->setFixedWidth(400);
        auto* second = new QLabel(QStringLiteral("(C) Tangomasu Project"), status);
        second->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->addWidget(first);
        status->addWidget(second, 1);
        setStatusBar(status);

#ifdef BENCH_WITH_AUDIO
        OpenCues();
#endif
        resize(640, 480);
        if (const QScreen* s = screen())
            move(s->geometry().center() - rect().center());
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QString::fromUtf8(Family),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Noto Sans CJK JP")});
    BareWindow window;
    window.show();
    return app.exec();
}
