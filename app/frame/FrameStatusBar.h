#pragma once
// The frame window's status bar: six fixed panels, or one panel with a hint,
// and a progress bar over panel 4 that long operations drive without the
// event loop running (it repaints itself directly, but not for every step).
#include <QElapsedTimer>
#include <QStatusBar>
#include <QString>

#include <array>

// A smooth bar that repaints only when told to.
class TProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void SetRange(int min, int max);
    void SetPosition(int position); // clamped to the range; no repaint
    int Minimum() const { return FMin; }
    int Maximum() const { return FMax; }
    int Position() const { return FPosition; }
    int Percent() const; // whole percent of the range that the position covers

    int PaintCount() const { return FPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FPaints = 0;
};

class TFrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 6;
    static constexpr std::array<int, PanelCount> PanelWidths{180, 80, 80, 55, 100, 50};
    static constexpr int ProgressPanel = 4;
    static constexpr int StatusPanel = 5;
    // Repaints of a running bar come at most this often unless the shown
    // percentage changes.
    static constexpr int ProgressRepaintMs = 50;

    explicit TFrameStatusBar(QWidget* parent = nullptr);

    // A panel's own text. A running operation's status text stands over
    // the last panel's until the operation ends.
    void SetPanelText(int panel, const QString& text);
    // What the panel shows.
    QString PanelText(int panel) const;
    // The last panel reaches to the right edge.
    QRect PanelRect(int panel) const;
    Qt::Alignment PanelAlignment(int panel) const;

    // One panel across the bar with a hint text; false restores the panels.
    void SetSimpleText(const QString& text);
    void SetSimplePanel(bool simple);
    bool SimplePanel() const { return FSimple; }
    QString SimpleText() const { return FSimpleText; }

    TProgressBar* ProgressBar() const { return FBar; }

    // The progress and status interface.
    void StartProgress(const QString& text, int min, int step, int max);
    void SetStatusText(const QString& text);
    void SetProgress(int position);
    void StepProgress(int delta);
    void EndProgress();
    bool ProgressRunning() const { return FRunning; }
    int ProgressStep() const { return FStep; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceProgressBar();
    void MoveProgress(int position);

    std::array<QString, PanelCount> FTexts;
    bool FOperation = false; // a status text stands over the last panel
    QString FOperationText;
    bool FSimple = false;
    QString FSimpleText;
    TProgressBar* FBar = nullptr;
    bool FRunning = false;
    bool FWaitCursor = false;
    int FStep = 1;
    int FShownPercent = -1;
    QElapsedTimer FSinceRepaint;
};
