// A horizontal scrolling row for the more-games icons: lays the content's children out side by
// side and moves them with a drag that starts on the list.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the list's viewport object (a rectangle under a canvas, with a graphic so that it takes
/// the press). The content's children are placed left to right every frame.
class IconScrollList : public engine::Component {
public:
    /// The object whose children are the icons.
    engine::Ref<engine::Object> content;
    /// Width of one icon's cell and the gap between cells, in canvas units.
    float cellWidth = 260;
    float spacing = 40;
    /// Space before the first and after the last cell.
    float padding = 40;

    /// How far the row is scrolled, in canvas units (0 shows the first icon; more negative
    /// values show later ones).
    float scrollOffset() const { return offset_; }
    /// Scrolls to `offset`, kept within the row.
    void setScrollOffset(float offset);
    /// The lowest offset: the last icon at the right edge (0 when the row fits).
    float minimumOffset() const;

protected:
    void update() override;

private:
    void layOut();
    float viewportWidth() const;

    float offset_ = 0;
    bool pressSeen_ = false;
    bool dragging_ = false;
    float lastX_ = 0;
};
