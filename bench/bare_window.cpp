// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's limit for the start-up benchmark: a plain Qt window with the game window's
// widget set and idle screen (a menu, a toolbar panel with two buttons, a status bar with two
// panels, 28 captioned panels, an edit, three buttons, a memo and three picture boxes, in a
// scroll area), the same font and window size, but no game, no artwork and no code page: the
// pictures are plain fills. Built twice: bench_bare, and bench_bare_audio, which also opens the
// five cue files through OpenAL Soft and libsndfile before the window is shown, as the game
// does, so that the audio library's own cost can be told apart.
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
#include <AL/al.h>
#include <AL/alc.h>
#include <QTemporaryFile>
#include <sndfile.h>
#include <vector>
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
// The five cues in OpenAL: one device and context, one buffer and one source per file, with
// the same short mixing periods as the game.
void OpenCues() {
    static QTemporaryFile config;
    if (qEnvironmentVariableIsEmpty("ALSOFT_CONF") && config.open()) {
        config.write("[general]\nperiod_size = 512\nperiods = 2\n");
        config.close();
        qputenv("ALSOFT_CONF", QFile::encodeName(config.fileName()));
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return;
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    for (const char* name : {"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav", "bingo3.wav"}) {
        SF_INFO info{};
        SNDFILE* file = sf_open(name, SFM_READ, &info);
        if (!file)
            continue;
        std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
        sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        ALuint buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     samples.data(), static_cast<ALsizei>(samples.size() * sizeof(short)),
                     info.samplerate);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    }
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
