/*
 * Describes the employee table `ygxx` once, as a single DictionaryConfig, and adds the employee
 * number generator to the add/edit dialog. The list window, the editor and the search dialog pass
 * that same object to their base classes, which work from it, so a column or message is changed
 * here and not in the dialogs. The generator runs from the button beside the number box and, when
 * the database setting allows it, on opening for an add and after an add. Database errors on that
 * path are reported and swallowed here, so the dialog stays usable with a number typed by hand.
 */
#include "masterdata/frmygxx.h"

#include "app/logic/dm.h"
#include "masterdata/partytools.h"

#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Built by the lambda on the first call and kept until the program ends, so callers may hold the
// reference. The dialogs call this function from their constructors, which is why the config
// stores factories: creating a dialog while the lambda is still running would re-enter the
// unfinished static.
const DictionaryConfig& EmployeeDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"员工设置"_s;
        c.table = u"ygxx"_s;
        // The grid, editor and search entries below refer to these columns by name, so a renamed
        // or dropped column must be changed there too. `id` is read but has no grid column.
        c.select = u"select id,gh,xm,pyjm,xb,sfzh,zw,lxdh,zz,rzrq,jbgz,btgz,bz from ygxx"_s;
        // Rows are identified by name, not by number; the usage guard further down is given the
        // same column.
        c.keyColumn = u"xm"_s;
        c.entry = u"员工"_s;
        // The footer label under the number and the count under the name sit side by side, so with
        // 12 employees the bottom row reads as 合计： followed by 12.
        c.columns = {
            CentredColumn(u"gh"_s, u"工号"_s, 80, GridFooter::label(u"合计："_s)),
            CentredColumn(u"xm"_s, u"姓名"_s, 80, GridFooter::count()),
            CentredColumn(u"pyjm"_s, u"姓名简拼"_s, 70),
            CentredColumn(u"xb"_s, u"性别"_s, 40),
            CentredColumn(u"sfzh"_s, u"身份证号"_s, 140),
            CentredColumn(u"zw"_s, u"职务"_s, 80),
            CentredColumn(u"lxdh"_s, u"联系电话"_s, 100),
            CentredColumn(u"zz"_s, u"住址"_s, 150),
            CentredColumn(u"rzrq"_s, u"入职日期"_s, 80),
            CentredColumn(u"jbgz"_s, u"基本工资"_s, 70, {}, u"###0.00"_s),
            CentredColumn(u"btgz"_s, u"补贴工资"_s, 70, {}, u"###0.00"_s),
            CentredColumn(u"bz"_s, u"备注"_s, 120),
        };
        c.hint = u"双击员工所在栏进行修改，单击列表头进行排序！"_s;
        c.size = QSize(1040, 520);
        // The address is stored because this config is built once; a copied value would stay as it
        // was at the first call.
        c.addMode = &YgxxAddMode;
        c.tools = StandardTools(u"导出Excel(&E)"_s, {PrintTool()});
        c.modifyEmpty = {u"表格内没有要修改的员工数据！"_s};
        c.deleteEmpty = {u"表格里没有可删除的员工数据！"_s};
        c.deleteQuestion = {u"确实要删除员工〖%1〗吗？"_s};
        // Employees found in use by name are kept: the guard carries its own refusal text,
        // separate from the question asked before a deletion.
        c.deleteGuard =
            UsageGuard(EmployeeUsage, u"xm"_s,
                       {u"该员工已参与过业务，暂时不能删除！"_s, u"删除错误"_s, Msg::Icon::Error});
        c.printing = YgxxGridPrint;
        c.exporting = {
            .emptyMessage = u"表格内没有要导出的员工数据！"_s, .fileName = u"员工资料"_s, .widthAddend = 20};
        // Both dialogs are created without a parent, so no Qt object owns them and whoever calls
        // the factory must see to their deletion.
        c.makeEditor = [] { return new Tfrmygxx_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmygxx_search; };

        // A reference into `c`, so the assignments below fill the config that is returned.
        EditorConfig& e = c.editor;
        e.addCaption = u"新增员工资料"_s;
        e.editCaption = u"修改员工资料"_s;
        // `column` ties a box to the table and to calls such as setBoxText(u"gh"), while `name` is
        // the widget's own name; the two often differ, as with `zw` and Edtzhiwu. Sex and hire
        // date carry keepAfterAdd because they often repeat when several people are entered in a
        // row.
        e.fields = {
            {.column = u"gh"_s, .name = u"Edtgh"_s, .label = u"工　　号："_s},
            {.column = u"xm"_s, .name = u"Edtname"_s, .label = u"姓　　名："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"姓名简拼："_s},
            {.column = u"xb"_s,
             .name = u"Edtsex"_s,
             .label = u"性　　别："_s,
             .kind = EditField::Kind::Combo,
             .items = {u"男"_s, u"女"_s},
             .keepAfterAdd = true},
            {.column = u"sfzh"_s, .name = u"Edtsfz"_s, .label = u"身份证号："_s},
            {.column = u"zw"_s, .name = u"Edtzhiwu"_s, .label = u"职　　务："_s},
            {.column = u"lxdh"_s, .name = u"Edtphone"_s, .label = u"联系电话："_s},
            {.column = u"zz"_s, .name = u"Edtzz"_s, .label = u"住　　址："_s},
            {.column = u"rzrq"_s,
             .name = u"DTDate"_s,
             .label = u"入职日期："_s,
             .kind = EditField::Kind::Date,
             .keepAfterAdd = true},
            {.column = u"jbgz"_s,
             .name = u"Edtjbgz"_s,
             .label = u"基本工资："_s,
             .kind = EditField::Kind::Money},
            {.column = u"btgz"_s,
             .name = u"Edtbtgz"_s,
             .label = u"补贴工资："_s,
             .kind = EditField::Kind::Money},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备　　注："_s},
        };
        // Commission is summed by name, so the name is a key as well as the number.
        const DictMessage numberTaken{u"员工的工号重复，请检查！"_s, u"提示"_s, Msg::Icon::Error};
        const DictMessage nameTaken{u"员工姓名【%1】有重复，可能会影响到该员工计算提成金额，请区分一下！"_s,
                                    u"姓名重复"_s, Msg::Icon::Error};
        // Number and name must each be filled in, free of quotes and unique. Adding and editing
        // share one text per key; the one for the name has a %1 place for the duplicate.
        e.keys = {{.column = u"gh"_s,
                   .empty = {u"请填写员工的工号！"_s},
                   .quote = {u"员工的工号中不能出现引号！"_s},
                   .addTaken = numberTaken,
                   .editTaken = numberTaken},
                  {.column = u"xm"_s,
                   .empty = {u"请填写员工的姓名！"_s},
                   .quote = {u"员工的姓名中不能出现引号！"_s},
                   .addTaken = nameTaken,
                   .editTaken = nameTaken}};
        e.nameColumn = u"xm"_s;
        // The short form in `pyjm` is derived from the name; both entries must be columns listed
        // in the editor fields.
        e.pinyinSource = u"xm"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"员工〖%1〗资料录入成功！"_s};
        e.edited = {u"该员工资料修改成功！"_s};
        // Since other records refer to employees by name, a changed name has to be carried over to
        // them as well.
        e.cascade = RenameCascadeOf(EmployeeRename);

        // A date range needs three widget names, its own and one for either end. A comparison
        // needs two, its own and the amount box, plus the text for an amount that was not entered.
        c.search.fields = {
            {.column = u"gh"_s, .name = u"Edtgh"_s, .label = u"工　　号："_s},
            {.column = u"xm"_s, .name = u"Edtxm"_s, .label = u"姓　　名："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"姓名简拼："_s},
            {.column = u"xb"_s, .name = u"Edtsex"_s, .label = u"性　　别："_s, .items = {u"男"_s, u"女"_s}},
            {.column = u"sfzh"_s, .name = u"Edtsfz"_s, .label = u"身份证号："_s},
            {.column = u"zw"_s, .name = u"Edtzw"_s, .label = u"职　　务："_s},
            {.column = u"lxdh"_s, .name = u"Edtphone"_s, .label = u"联系电话："_s},
            {.column = u"zz"_s, .name = u"Edtzz"_s, .label = u"住　　址："_s},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备　　注："_s},
            {.kind = SearchField::Kind::DateRange,
             .column = u"rzrq"_s,
             .name = u"Chk_rzrq"_s,
             .label = u"入职日期："_s,
             .fromName = u"DT_Rzrq1"_s,
             .toName = u"DT_Rzrq2"_s},
            {.kind = SearchField::Kind::Compare,
             .column = u"jbgz"_s,
             .name = u"Cmbjbgz_tj"_s,
             .label = u"基本工资："_s,
             .amountName = u"Edtjbgz"_s,
             .missing = u"请输入基本工资查询！"_s},
            {.kind = SearchField::Kind::Compare,
             .column = u"btgz"_s,
             .name = u"Cmbbtgz_tj"_s,
             .label = u"补贴工资："_s,
             .amountName = u"Edtbtgz"_s,
             .missing = u"请输入补贴工资查询！"_s},
        };
        return c;
    }();
    return config;
}

// The base constructor has to come first: it makes the boxes from the config, and addBeside looks
// up the one for `gh`. The button belongs to the dialog through its parent.
Tfrmygxx_add::Tfrmygxx_add(QWidget* parent) : DictEditDialog(EmployeeDictionary(), parent) {
    auto* generate = new QToolButton(this);
    generate->setObjectName(u"BitBtn1"_s);
    generate->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    generate->setToolTip(u"自动生成工号"_s);
    connect(generate, &QToolButton::clicked, this, &Tfrmygxx_add::proposeNumber);
    addBeside(u"gh"_s, generate);
}

// Asks the database at each call, so a changed setting takes effect without reopening the dialog.
// A failed read is shown and counts as off, which leaves the number to be typed by hand.
bool Tfrmygxx_add::autoNumber() const {
    try {
        return EmployeeNumberAuto(DM->db());
    } catch (const std::exception& e) {
        Msg::exception(e);
        return false;
    }
}

// The test is on whether a proposal exists, so without one the box keeps what it held. Errors end
// here because the callers are event handlers and slots, through which Qt does not support
// exceptions passing.
void Tfrmygxx_add::NextEmployeeNumber() {
    try {
        if (auto number = ProposeEmployeeNumber(DM->db()))
            setBoxText(u"gh"_s, *number);
    } catch (const std::exception& e) {
        Msg::exception(e);
    }
}

// The focus follows the box, not the outcome of the proposal: if no number could be formed but one
// was already typed, the cursor still moves on to the name. With an empty box it stays on the
// number.
void Tfrmygxx_add::proposeNumber() {
    NextEmployeeNumber();
    box(boxText(u"gh"_s).isEmpty() ? u"gh"_s : u"xm"_s)->setFocus();
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; proposing then would overwrite a number the operator had typed. An edit is left out so
// that an existing employee keeps their number, and the database is asked last, once the other
// tests have passed.
void Tfrmygxx_add::showEvent(QShowEvent* event) {
    DictEditDialog::showEvent(event);
    if (!event->spontaneous() && adding() && autoNumber())
        proposeNumber();
}

// The base clears first; in the other order the newly proposed number would be wiped with the
// rest.
void Tfrmygxx_add::clearAfterAdd() {
    DictEditDialog::clearAfterAdd();
    if (autoNumber())
        proposeNumber();
}
