#pragma once

// Where a user clicks to save a preset, in the editor's own pixels at its design size (1200 ×
// 800): the preset bar's Save button and the Save Preset dialog's two fields. The host test
// clicks there through the X server; an editor test checks that the points hit them.
namespace savedialogpoints
{
struct Point
{
    int x = 0, y = 0;
};

constexpr Point saveButton { 208, 21 };
constexpr Point nameField { 600, 400 };
constexpr Point folderField { 600, 450 };
} // namespace savedialogpoints
