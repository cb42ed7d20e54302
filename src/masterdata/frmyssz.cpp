/*
 * Describes the colour table `ys` once, as a DictionaryConfig from which the colour list, editor
 * and search dialog are set up. Delete guard, printing and rename cascade are not set here and
 * stay at the defaults of DictionaryConfig.
 */
#include "masterdata/frmyssz.h"

#include "app/logic/dm.h"

using namespace Qt::StringLiterals;

// The config is created on the first call and shared from then on. It must stay free of dialog
// objects, because their constructors call back into this function.
const DictionaryConfig& ColourDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"颜色信息设置"_s;
        c.table = u"ys"_s;
        c.select = u"select id,ysmc,pyjm from ys"_s;
        // The name identifies a colour, and the editor's only key below is the same column.
        c.keyColumn = u"ysmc"_s;
        c.entry = u"颜色"_s;
        c.columns = {
            {.field = u"ysmc"_s,
             .title = u"颜色名称"_s,
             .width = 160,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::label(u"合计："_s)},
            {.field = u"pyjm"_s,
             .title = u"拼音简码"_s,
             .width = 120,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::count()},
        };
        c.hint = u"双击颜色所在栏进行修改，单击列表头进行排序！"_s;
        c.size = QSize(560, 420);
        c.addMode = &YsszAddMode;
        c.tools = StandardTools(u"导出(&E)"_s);
        c.modifyEmpty = {u"没有要修改的颜色信息数据！"_s};
        c.deleteEmpty = {u"没有要删除的颜色信息数据！"_s};
        c.deleteQuestion = {u"确实要删除颜色信息〖%1〗吗？"_s};
        c.exporting = {.emptyMessage = u"表格内没有要导出的颜色信息！"_s,
                       .fileName = u"颜色信息资料"_s,
                       .widthAddend = 20};
        // A new dialog without a parent comes from each call, so the caller has to dispose of it.
        // The search factory gets the list window but has no use for it.
        c.makeEditor = [] { return new Tfrmyssz_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmyssz_search; };

        EditorConfig& e = c.editor;
        e.addCaption = u"新增颜色信息"_s;
        e.editCaption = u"修改颜色信息"_s;
        e.fields = {
            {.column = u"ysmc"_s, .name = u"EdtYs"_s, .label = u"颜色名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        // Unlike a form with one shared text, adding and editing word the duplicate differently
        // here, so both must be kept up.
        e.keys = {{.column = u"ysmc"_s,
                   .empty = {u"请填写颜色名称信息！"_s},
                   .quote = {u"颜色名称中不能出现引号！"_s},
                   .addTaken = {u"颜色名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error},
                   .editTaken = {u"准备修改的颜色名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error}}};
        e.pinyinSource = u"ysmc"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"颜色〖%1〗信息录入成功！"_s};
        e.edited = {u"该颜色资料修改成功！"_s};

        c.search.fields = {
            {.column = u"ysmc"_s, .name = u"Edtysmc"_s, .label = u"颜色名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        return c;
    }();
    return config;
}
