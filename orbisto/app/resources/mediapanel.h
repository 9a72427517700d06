// Plays a sound or video of the resources where the picture panel would be: play/pause, stop, a
// position slider and the times, the video above them. The player is made on first use. UI thread
// only.
#pragma once

#include <QWidget>

class QAudioOutput;
class QFile;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVideoWidget;

class TMediaPanel : public QWidget {
    Q_OBJECT
public:
    // Picks the FFmpeg backend, which decodes the resources' mp3, mp4, webm and flv files with the
    // libraries Qt Multimedia already needs, unless the environment names another. Call before the
    // QApplication is made.
    static void chooseBackend();

    explicit TMediaPanel(QWidget* parent = nullptr);
    ~TMediaPanel() override;

    // Loads the file without playing it; video shows its frames, sound a note with the file name.
    void setMedia(const QString& path, bool video);
    // Stops and lets go of the file (before it is deleted, or when another row is selected).
    void release();
    const QString& path() const { return path_; }
    // Plays from where it stands, through the default sound device when there is one.
    void play();
    // Null until a file was given.
    QMediaPlayer* player() const { return player_; }

private:
    void makePlayer();
    void updateState();
    void updatePosition(qint64 ms);

    QString path_;
    QFile* file_ = nullptr;  // what the player reads
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QStackedWidget* screen_;
    QVideoWidget* video_ = nullptr;
    QLabel* note_;
    QPushButton* play_;
    QPushButton* stop_;
    QSlider* position_;
    QLabel* time_;
    QLabel* status_;
};
