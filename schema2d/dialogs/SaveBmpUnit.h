#pragma once
// The export dialog of the schema: scale, area and, by kind, colour depth or
// JPEG quality, progressive output and grey scale. The export itself runs
// on OK (ShowExportDialog).
#include "model/base/Types.h"
#include "model/schema/SchemaImageExport.h"

#include <QDialog>
#include <QString>

class IMessageService;
class IProgress;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
struct TSchemaPrintSource;

class QVBoxLayout;

class TSaveBMPForm : public QDialog {
    Q_OBJECT
public:
    TSaveBMPForm(IMessageService& messages, QWidget* parent = nullptr);

    // Caption, help context and the controls of the kind; the scale list
    // with 100 % chosen and the sizes.
    void Setup(const QString& fileName, const TRect& visibleRect, const TRect& wholeRect, TImageKind kind,
               double leadMargin, double trailMargin);

    // What the controls say; Scale is -1 while the scale text is invalid.
    TImageExportChoice Choice() const;
    TSize ImageSize() const { return {m_imageWidth, m_imageHeight}; }
    const QString& FileName() const { return m_fileName; }

    QComboBox* ScaleBox() const { return m_scale; }
    QLabel* WidthLabel() const { return m_width; }
    QLabel* HeightLabel() const { return m_height; }
    QLabel* FileSizeLabel() const { return m_fileSize; }
    QGroupBox* AreaGroup() const { return m_area; }
    QRadioButton* WholeButton() const { return m_whole; }
    QRadioButton* VisibleButton() const { return m_visible; }
    QGroupBox* PaletteGroup() const { return m_palette; }
    QRadioButton* DepthButton(int index) const { return m_depths[index]; }
    QGroupBox* QualityGroup() const { return m_quality; }
    QSlider* QualitySlider() const { return m_slider; }
    QCheckBox* ProgressiveBox() const { return m_progressive; }
    QGroupBox* ColourGroup() const { return m_colour; }
    QRadioButton* GreyButton() const { return m_grey; }
    QPushButton* BtnOK() const { return m_ok; }
    // The width the caption needs beside the title bar's icon and buttons.
    int TitleWidth() const;

private:
    void ScaleEdited(const QString& text);
    void UpdateSizes();
    void OkClicked();

    IMessageService& m_messages;
    QVBoxLayout* m_layout = nullptr;
    QString m_fileName;
    TRect m_visibleRect, m_wholeRect;
    TImageKind m_kind = ikBitmap;
    double m_leadMargin = 0, m_trailMargin = 0;
    double m_exportScale = 1;
    int m_imageWidth = 0, m_imageHeight = 0;

    QComboBox* m_scale = nullptr;
    QLabel* m_width = nullptr;
    QLabel* m_height = nullptr;
    QLabel* m_fileSizeCaption = nullptr;
    QLabel* m_fileSize = nullptr;
    QGroupBox* m_area = nullptr;
    QRadioButton* m_whole = nullptr;
    QRadioButton* m_visible = nullptr;
    QGroupBox* m_palette = nullptr;
    QRadioButton* m_depths[5] = {};
    QGroupBox* m_quality = nullptr;
    QSlider* m_slider = nullptr;
    QCheckBox* m_progressive = nullptr;
    QGroupBox* m_colour = nullptr;
    QRadioButton* m_colourful = nullptr;
    QRadioButton* m_grey = nullptr;
    QPushButton* m_ok = nullptr;
};

// The depths of the palette buttons, top to bottom.
inline constexpr int ExportDepths[5] = {24, 16, 8, 4, 1};

// Shows the dialog for the source's schema and, on OK, exports through a
// paint of its own. The export's own failures are shown in a box captioned
// "Сообщение"; others reach the caller. Returns whether the dialog ended
// with OK.
// With `progress`, the screen is drawn once the dialog has gone and the
// bar follows the bands painted.
bool ShowExportDialog(const TSchemaPrintSource& source, const QString& fileName, const TRect& visibleRect,
                      const TRect& wholeRect, TImageKind kind, IMessageService& messages,
                      QWidget* parent = nullptr, IProgress* progress = nullptr);
