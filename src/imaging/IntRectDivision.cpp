#include <cstdint>

#include "imaging/IntRect.h"

std::vector<IntRect> IntRect::DivideIntoBlocks(int size) const {
    std::vector<IntRect> blocks;
    int const rows = (bottom - 1 - top + size) / size;
    int const columns = (right - 1 - left + size) / size;
    if (rows <= 0 || columns <= 0) return blocks;
    int const count = rows * columns;
    blocks.reserve(count);
    IntRect block = IntRect(left, bottom - size, left + size, bottom).Intersection(*this);
    while (static_cast<int>(blocks.size()) < count) {
        blocks.push_back(block);
        if (block.right < right) {
            block = IntRect(block.right, block.top, block.right + size, block.bottom);
        } else {
            block = IntRect(left, block.top - size, left + size, block.top);
        }
        block.Intersect(*this);
    }
    return blocks;
}

int Blocks_in_Area(IntRect const* area, int size) {
    return ((area->bottom - area->top + size - 1) / size) *
           ((area->right - area->left + size - 1) / size);
}

void Calculate_Next_Block(IntRect const& area, IntRect& block, int size) {
    if (block.IsEmpty()) {
        block = IntRect(area.left, area.bottom - size, area.left + size, area.bottom);
    } else if (block.right < area.right) {
        block = IntRect(block.right, block.top, block.right + size, block.bottom);
    } else {
        block = IntRect(area.left, block.top - size, area.left + size, block.top);
    }
    block.Intersect(area);
}

std::vector<IntRect> IntRect::DivideIntoHorizontalStrips(unsigned int n) const {
    std::vector<IntRect> strips;
    strips.reserve(n);
    int const h = static_cast<int>(static_cast<unsigned>(Height()) / n);
    for (unsigned k = 0; k + 1 < n; ++k) {
        strips.emplace_back(left, top + static_cast<int>(k) * h, right,
                            top + static_cast<int>(k + 1) * h);
    }
    if (n > 0) strips.emplace_back(left, top + static_cast<int>(n - 1) * h, right, bottom);
    return strips;
}

namespace {

// The aspect ratio of a cell of a grid of c columns and r rows over w x h:
// 1 for a square, towards 0 for a sliver.
float CellAspect(std::uint32_t w, std::uint32_t h, std::uint32_t c, std::uint32_t r) {
    float const cellWidth = static_cast<float>(w) / static_cast<float>(c);
    float const cellHeight = static_cast<float>(h) / static_cast<float>(r);
    return std::min(cellWidth, cellHeight) / std::max(cellWidth, cellHeight);
}

}  // namespace

std::vector<IntRect> IntRect::DivideIntoSquares(unsigned int n) const {
    std::vector<IntRect> tiles;
    if (n == 0) return tiles;
    tiles.reserve(n);
    if (n == 1) {
        tiles.push_back(*this);
        return tiles;
    }
    std::uint32_t const w = static_cast<std::uint32_t>(Width());
    std::uint32_t const h = static_cast<std::uint32_t>(Height());
    auto const rowIsSquarer = [w, h](std::uint32_t c, std::uint32_t r) {
        return CellAspect(w, h, c, r + 1) >= CellAspect(w, h, c + 1, r);
    };

    // Grow the grid one row or column at a time, the squarer growth first,
    // while it holds no more than n cells.
    std::uint32_t cols = 1;
    std::uint32_t rows = 1;
    for (;;) {
        bool const rowFirst = rowIsSquarer(cols, rows);
        bool const rowFits = cols * (rows + 1) <= n;
        bool const columnFits = (cols + 1) * rows <= n;
        if (rowFits && (rowFirst || !columnFits)) {
            ++rows;
        } else if (columnFits) {
            ++cols;
        } else {
            break;
        }
    }

    // The tiles the grid cannot hold go into the strip below it (rows) or to
    // its right (columns). Area products in 64 bits, so large areas cannot wrap.
    bool const remainderBelow = rowIsSquarer(cols, rows);
    std::uint64_t const area = static_cast<std::uint64_t>(w) * h;
    std::uint32_t cellWidth = 0;
    std::uint32_t cellHeight = 0;
    if (remainderBelow) {
        cellWidth = w / cols;
        if (cellWidth)
            cellHeight =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(area / n / cellWidth, h));
    } else {
        cellHeight = h / rows;
        if (cellHeight)
            cellWidth =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(area / n / cellHeight, w));
    }

    // A rectangle narrower or lower than the grid has no cells of a pixel:
    // one tile takes it whole and the others stay empty, since repeated tiles
    // would have parallel tasks write the same pixels.
    if (IsEmpty() || cellWidth == 0 || cellHeight == 0) {
        tiles.push_back(*this);
        tiles.resize(n, Empty());
        return tiles;
    }

    IntRect covered;
    for (std::uint32_t j = 0; j < rows; ++j) {
        for (std::uint32_t i = 0; i < cols; ++i) {
            int const x = left + static_cast<int>(i * cellWidth);
            int const y = top + static_cast<int>(j * cellHeight);
            IntRect const cell(x, y, std::min(x + static_cast<int>(cellWidth), right),
                               std::min(y + static_cast<int>(cellHeight), bottom));
            tiles.push_back(cell);
            if (!cell.IsEmpty()) covered = covered.Union(cell);
        }
    }

    // Stretch the outermost cells to the rectangle's edges, except towards the remainder strip.
    int maxRight = tiles.front().right;
    int maxBottom = tiles.front().bottom;
    for (IntRect const& cell : tiles) {
        maxRight = std::max(maxRight, cell.right);
        maxBottom = std::max(maxBottom, cell.bottom);
    }
    std::uint32_t const remaining = n - cols * rows;
    bool const stretchDown = remaining == 0 || !remainderBelow;
    bool const stretchRight = remaining == 0 || remainderBelow;
    for (IntRect& cell : tiles) {
        if (stretchDown && cell.bottom == maxBottom) cell.bottom = bottom;
        if (stretchRight && cell.right == maxRight) cell.right = right;
    }

    if (remaining > 0) {
        IntRect const strip = remainderBelow ? IntRect(left, covered.bottom, right, bottom)
                                             : IntRect(covered.right, top, right, bottom);
        std::vector<IntRect> const rest = strip.DivideIntoSquares(remaining);
        tiles.insert(tiles.end(), rest.begin(), rest.end());
    }
    return tiles;
}
