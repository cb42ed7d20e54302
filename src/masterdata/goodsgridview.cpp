/*
 * Converts between the columns of a DataGrid and the GoodsGridColumn list that the stored layout
 * works on. Loading is a round trip: the present columns are read in the order shown, the
 * `fieldshow` rows change that list, and the list is put back as the grid's columns.
 */
#include "masterdata/goodsgridview.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"

#include <QHeaderView>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The footer row: "合计：" under the first column, the row count under the
// second, the stock total under the column that shows `kcsl`.
GridFooter footerAt(int position, const QString& field) {
    // Tested before the position, so the stock column keeps its sum wherever it stands. At
    // position 1, for example, it shows the sum and the footer has no row count.
    if (field == u"kcsl")
        return GridFooter::sum();
    if (position == 0)
        return GridFooter::label(u"合计："_s);
    if (position == 1)
        return GridFooter::count();
    return GridFooter::none();
}

void putColumns(DataGrid& grid, const QList<GoodsGridColumn>& columns) {
    QList<GridColumn> out;
    for (int i = 0; i < columns.size(); ++i) {
        const GoodsGridColumn& c = columns[i];
        const Qt::Alignment align = c.leftAligned ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        out.append({c.field, c.title, c.width, align, c.format, footerAt(i, c.field), c.visible});
    }
    // The columns are given in the order shown, so moved columns go back to
    // their own places first.
    QHeaderView* header = grid.horizontalHeader();
    // Works from the left, so the places before `logical` are already settled. Sections shown as
    // 2,0,1 become 0,2,1 and then 0,1,2.
    for (int logical = 0; logical < header->count(); ++logical)
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    grid.setColumns(out);
}

} // namespace

void SetupGoodsGrid(DataGrid& grid) {
    putColumns(grid, GoodsGridDesign());
}

QList<GoodsGridColumn> GoodsGridColumnsShown(const DataGrid& grid) {
    QList<GoodsGridColumn> out;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const GridColumn& c = grid.columns()[logical];
        const int width = grid.designWidth(logical);
        // Any alignment without the horizontal centre flag counts as left, the reverse of the
        // choice in putColumns.
        out.append({c.field, c.title, width, !(c.alignment & Qt::AlignHCenter), c.format,
                    grid.isColumnVisible(logical)});
    }
    return out;
}

void LoadGirdView(DataGrid& grid) {
    QList<GoodsGridColumn> columns = GoodsGridColumnsShown(grid);
    try {
        const QList<FieldShowRow> rows = ReadFieldShow(DM->db());
        try {
            ApplyFieldShow(columns, rows);
        } catch (const std::out_of_range&) {
            // The list is changed in place, so what was applied before the throw still reaches the
            // grid; the rethrow lets the outer handler show the message.
            putColumns(grid, columns);
            throw;
        }
        putColumns(grid, columns);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
}
