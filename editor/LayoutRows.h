#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

// The editor's layouts are written as tables: rows of fixed rectangles, and rows of knobs in
// the cells of a grid. The numbers of a table read like the rectangles a test expects.

/** A component at a fixed rectangle (x, y, width, height), measured from the origin the rows
    are placed at. A row without a component (one not made) is left out. */
struct FixedPlace
{
    juce::Component* component;
    int x, y, width, height;
};

/** A component in cell (column, row) of a grid; a half column centres it between two cells. */
struct CellPlace
{
    juce::Component* component;
    float column;
    int row;
};

/** A grid of equal cells: cell (column, row) is width × height at (origin x + left +
    round (columnStep × column), origin y + top + rowStep × row). */
struct KnobCells
{
    int left, top, columnStep, rowStep, width, height;

    juce::Rectangle<int> cell (juce::Point<int> origin, float column, int row) const noexcept
    {
        return { origin.x + left + juce::roundToInt ((float) columnStep * column), origin.y + top + rowStep * row,
                 width, height };
    }
};

/** The knob cells of the two upper panel rows: 64 × 80 from (panel x + 10, panel y + 26). */
inline constexpr KnobCells upperPanelCells { 10, 26, 64, 80, 64, 80 };
/** The knob cells of the bottom panel row: 51 × 80 from (panel x + 10, panel y + 26). */
inline constexpr KnobCells bottomPanelCells { 10, 26, 51, 80, 51, 80 };

/** A knob's place on its panel: cell (column, row) of a grid, from the panel's top left corner.
    Without a grid the knob is placed by a rule of its own. */
struct KnobCell
{
    const KnobCells* cells = nullptr;
    float column = 0.0f;
    int row = 0;
};

/** A cell of a panel of the two upper rows. */
constexpr KnobCell upperCell (float column, int row) noexcept { return { &upperPanelCells, column, row }; }
/** A cell of a panel of the bottom row. */
constexpr KnobCell bottomCell (float column, int row) noexcept { return { &bottomPanelCells, column, row }; }

inline void placeAll (std::initializer_list<FixedPlace> rows, juce::Point<int> origin = {})
{
    for (const auto& row : rows)
        if (row.component != nullptr)
            row.component->setBounds (origin.x + row.x, origin.y + row.y, row.width, row.height);
}

inline void placeInCells (const KnobCells& cells, juce::Point<int> origin, std::initializer_list<CellPlace> rows)
{
    for (const auto& row : rows)
        row.component->setBounds (cells.cell (origin, row.column, row.row));
}
