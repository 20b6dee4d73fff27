#include "platform/render/TextMesh.h"

REFLECT_ENUM(TextAnchor, {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                          {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
REFLECT_ENUM(TextAlign, {{"Left", 0}, {"Center", 1}, {"Right", 2}});

REFLECT_COMPONENT(TextMesh) {
    t.field("text", &TextMesh::text);
    t.field("font", &TextMesh::font);
    t.field("characterSize", &TextMesh::characterSize);
    t.field("color", &TextMesh::color);
    t.field("anchor", &TextMesh::anchor);
    t.field("alignment", &TextMesh::alignment);
    t.field("sortingOrder", &TextMesh::sortingOrder);
}

glm::vec2 anchorPivot(TextAnchor anchor) {
    int i = int(anchor);
    return {float(i % 3) * 0.5f, 1.0f - float(i / 3) * 0.5f};
}
