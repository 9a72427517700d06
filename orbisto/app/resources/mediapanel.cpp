/*
 * Plays one file at a time through a QMediaPlayer that is made when the first file is set.
 * setMedia opens the file and picks the page to show, play chooses the sound output and starts,
 * and release gives the file up again. The player's signals drive the buttons, slider and clock,
 * so these follow what the player really does and not which button was clicked. Until the first
 * setMedia player_ is null, which the handlers check.
 */
#include "orbisto/app/resources/mediapanel.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// Whole seconds, cut and not rounded, with minutes that run on past the hour: 125900 ms gives
// "2:05" and 3600000 ms gives "60:00".
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

void TMediaPanel::chooseBackend()
{
    // Qt reads the variable when it loads its multimedia backend, so a later change would have no
    // effect. A variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

TMediaPanel::TMediaPanel(QWidget* parent)
    : QWidget(parent),
      screen_(new QStackedWidget),
      note_(new QLabel),
      play_(new QPushButton),
      stop_(new QPushButton),
      position_(new QSlider(Qt::Horizontal)),
      time_(new QLabel(QStringLiteral("0:00 / 0:00"))),
      status_(new QLabel)
{
    setObjectName(QStringLiteral("MediaPanel"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("background:#f4f6f8;border:1px solid #d6dbe1;"));
    screen_->addWidget(note_);
    play_->setObjectName(QStringLiteral("btnPlay"));
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play_->setToolTip(QStringLiteral("播放 / 暂停"));
    stop_->setObjectName(QStringLiteral("btnStop"));
    stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    stop_->setToolTip(QStringLiteral("停止"));
    // Stays disabled until the player reports a duration above zero, as there is nothing to seek
    // in before.
    position_->setEnabled(false);
    status_->setStyleSheet(QStringLiteral("color:#a33;"));
    status_->setWordWrap(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(play_);
    controls->addWidget(stop_);
    controls->addWidget(position_, 1);
    controls->addWidget(time_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(screen_, 1);
    layout->addLayout(controls);
    layout->addWidget(status_);

    connect(play_, &QPushButton::clicked, this, [this] {
        if (!player_) return;
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            play();
    });
    connect(stop_, &QPushButton::clicked, this, [this] {
        if (player_) player_->stop();
    });
    // sliderMoved comes only from the user's drag, not from setValue, so the updates made by
    // updatePosition do not seek the player back.
    connect(position_, &QSlider::sliderMoved, this, [this](int ms) {
        if (player_) player_->setPosition(ms);
    });
}

TMediaPanel::~TMediaPanel() = default;

// Does its work once; later calls return at once and keep the player with its connections. The
// panel owns the player and the audio output, while the stack takes over the video widget.
void TMediaPanel::makePlayer()
{
    if (player_) return;
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    video_ = new QVideoWidget;
    screen_->addWidget(video_);
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &TMediaPanel::updateState);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &TMediaPanel::updateState);
    connect(player_, &QMediaPlayer::positionChanged, this, &TMediaPanel::updatePosition);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        position_->setRange(0, int(ms));
        // A duration of 0 means unknown or no media, and the slider is locked again.
        position_->setEnabled(ms > 0);
        updatePosition(player_->position());
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        status_->setText(QStringLiteral("无法播放：") + text);
    });
}

void TMediaPanel::play()
{
    if (!player_) return;
    // Qt's FFmpeg player crashes when it renders sound with no output device (no sound card, no
    // sound server): without one the file plays silently and the panel says so.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        player_->setAudioOutput(nullptr);
        status_->setText(QStringLiteral("没有可用的声音设备，播放时听不到声音。"));
    } else {
        audio_->setDevice(device);
        player_->setAudioOutput(audio_);
    }
    player_->play();
}

void TMediaPanel::setMedia(const QString& path, bool video)
{
    makePlayer();
    player_->stop();
    path_ = path;
    status_->clear();
    // Filled for videos too, but seen only for sounds, since the next line picks the page.
    note_->setText(QStringLiteral("♪\n") + QFileInfo(path).fileName());
    screen_->setCurrentWidget(video ? static_cast<QWidget*>(video_) : note_);
    // The player reads through an open file: its FFmpeg backend cannot open file URLs whose path
    // is not plain ASCII, and project paths are often Chinese.
    delete file_;
    file_ = new QFile(path, this);
    // The bytes come from the open file; the URL only tells the player the name and type of what
    // it reads.
    if (file_->open(QIODevice::ReadOnly))
        player_->setSourceDevice(file_, QUrl::fromLocalFile(path));
    else
        status_->setText(QStringLiteral("无法打开文件：") + file_->errorString());
    updateState();
}

void TMediaPanel::release()
{
    path_.clear();
    if (!player_) return;
    player_->stop();
    // The player must drop its source before the file is deleted, or it would keep a pointer to a
    // dead device.
    player_->setSource(QUrl());
    delete file_;
    file_ = nullptr;
    status_->clear();
}

void TMediaPanel::updateState()
{
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    // The icon shows what a click would do next, so it is the pause sign while playing.
    play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    play_->setEnabled(file_ != nullptr);
    stop_->setEnabled(player_ && player_->playbackState() != QMediaPlayer::StoppedState);
}

void TMediaPanel::updatePosition(qint64 ms)
{
    // While the user holds the slider it is not moved under the pointer; the clock below still
    // follows the playback.
    if (!position_->isSliderDown()) position_->setValue(int(ms));
    time_->setText(clockText(ms) + QStringLiteral(" / ") + clockText(player_ ? player_->duration() : 0));
}
