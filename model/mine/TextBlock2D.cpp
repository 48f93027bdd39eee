/*
 * Holds a free text block of the 2D schema and the list that keeps such blocks. A block takes
 * colours, flags and font from the text-block profile when made and keeps its text split into
 * lines. SaveToStream and LoadFromStream write and read position, text, colours, flags, angle and
 * font in one fixed field order. The list holds raw pointers and frees blocks only when it owns
 * them. A block remembers its list and takes itself out when destroyed, so Delete and Clear take a
 * block out of the vector before deleting it.
 */
#include "model/mine/TextBlock2D.h"

#include "model/geometry/MathUtils.h"

#include "model/base/ByteStream.h"
#include "model/base/Numbers.h"
#include "model/mine/MineErrors.h"

#include <algorithm>
#include <cmath>

TTextBlock2D::TTextBlock2D(TTextBlock2DList* List, const TPoint& Point, const QString& Text, TCanvas* Canvas)
    : m_list(List)
{
    if (!List)
        throw EMineError(
            QStringLiteral("constructor TTextBlock2D.Create: параметр aOwner не должен быть равен nil"));
    ApplyProfile();
    m_selected = Canvas != nullptr;
    SetText(Text);
    m_x = Point.X;
    m_y = Point.Y;
    // Measure derives the centre from m_x and m_y, so it runs only after they are set; an empty
    // text is not measured and keeps zero size.
    if (Canvas && !Text.isEmpty())
        Measure(*Canvas);
}

TTextBlock2D::~TTextBlock2D()
{
    // The block leaves its list so the list keeps no pointer to freed memory; when the list
    // deletes it, the block is already out and Extract finds nothing.
    if (m_list)
        m_list->Extract(this);
}

void TTextBlock2D::ApplyProfile()
{
    const TColors2D defaults;
    // With no Colors2D loaded, a default-constructed TColors2D supplies the profile.
    const TProfile& p = Colors2D ? Colors2D->TextBlock : defaults.TextBlock;
    m_font = p.Font;
    m_backColor = p.Color;
    m_frameColor = p.BorderColor;
    m_transparent = p.TransparentBack;
    m_noFrame = p.TransparentBorder;
}

std::vector<TTextBlockLine> TTextBlock2D::SplitLines(const QString& Text)
{
    std::vector<TTextBlockLine> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = Text.indexOf(QLatin1Char('\r'), from);
        if (cr < 0)
            break;
        lines.push_back(TTextBlockLine{0, 0, Text.mid(from, cr - from)});
        // Example: "ab\r\ncd" gives "ab" and "cd". A trailing CR gives a last empty line, and min
        // keeps from inside the text.
        from = std::min(cr + 2, Text.size()); // the CR and the character after it
    }
    lines.push_back(TTextBlockLine{0, 0, Text.mid(from)});
    return lines;
}

void TTextBlock2D::SetText(const QString& Value, TCanvas* Canvas)
{
    if (Value == m_text)
        return;
    m_text = Value;
    // The new lines have zero origins until ComputeCorners places them, which Measure runs.
    m_lines = SplitLines(Value);
    if (Canvas)
        Measure(*Canvas);
}

void TTextBlock2D::SetAngle(double Value)
{
    // The raw value is compared before reduction, so 360 set on an angle of 0 is still reduced and
    // recomputed.
    if (Value == m_angle)
        return;
    m_angle = NormalizeAngle(Value);
    ComputeCorners();
}

void TTextBlock2D::SetFontName(const QString& Name, TCanvas* Canvas)
{
    if (!Name.isEmpty())
        m_font.Name = Name;
    if (Canvas)
        Measure(*Canvas);
}

void TTextBlock2D::ResetStyle(TCanvas* Canvas)
{
    ApplyProfile();
    // The angle drops to 0 without ComputeCorners; corners follow only when a canvas measures.
    m_angle = 0;
    if (Canvas)
        Measure(*Canvas);
}

void TTextBlock2D::Assign(const TTextBlock2D& Source)
{
    if (&Source == this)
        return;
    // The measured size, centre and corners are copied, so the copy can be drawn without measuring
    // again.
    m_x = Source.m_x;
    m_y = Source.m_y;
    m_width = Source.m_width;
    m_height = Source.m_height;
    m_text = Source.m_text;
    m_lines = Source.m_lines;
    m_backColor = Source.m_backColor;
    m_transparent = Source.m_transparent;
    m_frameColor = Source.m_frameColor;
    m_noFrame = Source.m_noFrame;
    m_marginX = Source.m_marginX;
    m_marginY = Source.m_marginY;
    m_centre = Source.m_centre;
    m_textCorners = Source.m_textCorners;
    m_frameCorners = Source.m_frameCorners;
    m_angle = Source.m_angle;
    m_handleSize = Source.m_handleSize;
    m_font = Source.m_font;
}

void TTextBlock2D::MoveBy(double DX, double DY)
{
    // A damaged file may put a block near the integer limits: the shift
    // saturates there instead of wrapping.
    m_x = RoundInt(double(m_x) + RoundInt(DX));
    // The sum is formed in double, so it cannot overflow an int before RoundInt.
    m_y = RoundInt(double(m_y) + RoundInt(DY));
    m_centre.X += DX;
    m_centre.Y += DY;
}

void TTextBlock2D::SaveToStream(TByteWriter& Stream) const
{
    // LoadFromStream reads these same fields in this same order, so any change must be made to
    // both. Margins, selection and drag state are not stored.
    Stream.WriteI32(m_x);
    Stream.WriteI32(m_y);
    WriteStreamString(Stream, m_text);
    Stream.WriteU32(m_backColor);
    Stream.WriteU32(m_frameColor);
    Stream.WriteBool(m_transparent);
    Stream.WriteBool(m_noFrame);
    Stream.WriteDouble(m_angle);
    WriteStreamString(Stream, m_font.Name);
    Stream.WriteI32(m_font.Size);
    Stream.WriteU8(m_font.Style);
    Stream.WriteU32(m_font.Color);
}

void TTextBlock2D::LoadFromStream(TByteReader& Stream, TCanvas* Canvas)
{
    m_x = Stream.ReadI32();
    m_y = Stream.ReadI32();
    SetText(Stream.ReadStreamString(), Canvas);
    m_backColor = Stream.ReadU32();
    m_frameColor = Stream.ReadU32();
    m_transparent = Stream.ReadBool();
    m_noFrame = Stream.ReadBool();
    m_angle = Stream.ReadDouble(); // as stored, even outside [0, 360)
    m_font.Name = Stream.ReadStreamString();
    m_font.Size = Stream.ReadI32();
    m_font.Style = Stream.ReadU8();
    m_font.Color = Stream.ReadU32();
    // Measured once all fields are read: SetText skips an unchanged text, and measuring needs the
    // font read after it.
    if (Canvas)
        Measure(*Canvas);
}

// ---- TTextBlock2DList ----------------------------------------------------------

TTextBlock2DList::TTextBlock2DList(TMine* Mine, bool OwnsObjects)
    : m_mine(Mine), m_ownsObjects(OwnsObjects)
{
    if (!Mine)
        throw EMineError(QStringLiteral(
            "constructor TTextBlock2DList.Create: параметр aOwner не должен быть равен nil"));
}

TTextBlock2DList::~TTextBlock2DList()
{
    // Clear frees the blocks only when the list owns them.
    Clear();
}

void TTextBlock2DList::MeasureAll(TCanvas& Canvas)
{
    for (TTextBlock2D* b : m_items)
        b->Measure(Canvas);
}

TTextBlock2D* TTextBlock2DList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[Index];
}

int TTextBlock2DList::Add(TTextBlock2D* Block)
{
    // Nothing checks for duplicates: a block added twice appears twice, and Extract removes only
    // its first entry.
    m_items.push_back(Block);
    return Count() - 1;
}

int TTextBlock2DList::IndexOf(const TTextBlock2D* Block) const
{
    auto it = std::find(m_items.begin(), m_items.end(), Block);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TTextBlock2DList::Extract(TTextBlock2D* Block)
{
    const int i = IndexOf(Block);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

void TTextBlock2DList::Delete(int Index)
{
    // GetItem throws EListError before anything is removed. The block leaves the vector before
    // delete, so its destructor's Extract finds nothing.
    TTextBlock2D* b = GetItem(Index);
    m_items.erase(m_items.begin() + Index);
    if (m_ownsObjects)
        delete b;
}

void TTextBlock2DList::Clear()
{
    // Each block is popped from the back before it is deleted, so the Extract run by its
    // destructor does not change what the loop walks.
    while (!m_items.empty()) {
        TTextBlock2D* b = m_items.back();
        m_items.pop_back();
        if (m_ownsObjects)
            delete b;
    }
}
