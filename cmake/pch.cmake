# Precompiled headers. Four kinds, each compiled once by the first target
# that asks for it and reused by the others (REUSE_FROM), so a cold build
# parses the Qt headers four times instead of once per target:
#   logic       Qt Core and the kit's data layer: a logic library still
#               refuses a widget include
#   ui          logic + the common Qt Widgets headers and the stable kit ones
#   logic_test  logic + GoogleTest
#   ui_test     ui + GoogleTest
# A reused header is only valid with the same definitions and flags; the
# targets of one kind get the same ones from the libraries they link, and
# -Winvalid-pch (added by CMake) reports any mismatch.
option(QY_PCH "Precompile the Qt and kit headers" ON)

set(QY_PCH_logic
  <QDate> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QSet> <QString>
  <QStringList> <QVariant>
  <algorithm> <functional> <memory> <optional> <stdexcept> <vector>
  <kit/db/currency.h> <kit/db/db.h> <kit/db/dataset.h> <kit/db/saverefused.h>)
set(QY_PCH_ui ${QY_PCH_logic}
  <QAbstractTableModel> <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDialog>
  <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QPlainTextEdit> <QPushButton> <QRadioButton> <QTableView>
  <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>
  <kit/grid/datagrid.h> <kit/grid/gridmodel.h> <kit/os/os.h> <kit/ui/basedialog.h>
  <kit/ui/modal.h> <kit/ui/msg.h> <kit/ui/numberbox.h> <kit/ui/widgets.h>)
set(QY_PCH_logic_test ${QY_PCH_logic} <gtest/gtest.h>)
set(QY_PCH_ui_test ${QY_PCH_ui} <gtest/gtest.h>)

function(qy_pch target kind)
  if(NOT QY_PCH)
    return()
  endif()
  get_property(donor GLOBAL PROPERTY QY_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${QY_PCH_${kind}})
    set_property(GLOBAL PROPERTY QY_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
