// The administration windows as the operator uses them: the rights tree,
// operators and passwords, backup, restore and initialisation, the company
// name in the main caption and the numbering rules.
#include "app/adminwindows.h"
#include "app/frmdatamaint.h"
#include "app/frmsetquanxian.h"
#include "app/logic/adminsettings.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/operators.h"
#include "app/logic/password.h"
#include "app/logic/settings.h"
#include "app/mainwindow.h"
#include "app/pathchooser.h"
#include "app/windowregistry.h"
#include "kit/db/dataset.h"
#include "kit/db/server.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Refused = u"对不起，您没有这个权限！"_s;

class AdminWindows : public ::testing::Test {
protected:
    void SetUp() override { RegisterAdminWindows(); }
    void TearDown() override { setPathChooser({}); }

    // Opens a registered window as its entry does, shown but not run.
    template <class W> std::unique_ptr<W> open(const QString& className) {
        std::unique_ptr<W> w(qobject_cast<W*>(CreateWindow(className, nullptr)));
        EXPECT_NE(w, nullptr) << className.toStdString();
        if (w) {
            w->show();
            Settle();
        }
        return w;
    }
    void answerPath(const QString& path) {
        setPathChooser([path](QWidget*, const PathRequest&) { return path; });
    }
    Db& db() { return tp.db(); }
    qint64 count(const QString& sql) { return db().count(sql); }

    TempProgram tp;
    MsgScript msgs;
    ModalScript modals;
};

TEST_F(AdminWindows, RightsFromTheTreeOpenGrantedEntriesAndRefuseTheRest) {
    ASSERT_FALSE(AddOperator(db(), u"小王"_s, u"abc"_s));
    auto w = open<Tfrmsetquanxian>(u"Tfrmsetquanxian"_s);
    DataSet& list = *DM->FDQuery8;
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(w->findChild<DataGrid*>(u"DBGridEh1"_s)->footerText(0), u"  共 2 人"_s);
    // The new operator has no rights; moving to the row (mouse or keys) loads them.
    EXPECT_TRUE(w->checkedColumns().contains(u"xtgl_gsxx"_s));
    list.setCurrent(1);
    EXPECT_TRUE(w->checkedColumns().isEmpty());

    // Checking the group checks its six children.
    w->node(0)->setCheckState(0, Qt::Checked);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(w->node(p)->checkState(0), Qt::Checked) << p;
    // One child of another group leaves that group partly checked.
    w->node(12)->setCheckState(0, Qt::Checked); // 颜色设置
    EXPECT_EQ(w->node(7)->checkState(0), Qt::PartiallyChecked);

    msgs.answer(Msg::Answer::No);
    Click(Find(w.get(), u"BitBtn1"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"确实要给操作员【小王】授权吗？"_s});
    EXPECT_EQ(count(u"select count(*) from operator where czy='小王' and xtgl_gsxx=1"_s), 0);
    msgs.clear();
    Click(Find(w.get(), u"BitBtn1"_s));
    EXPECT_EQ(msgs.texts(), (QStringList{u"确实要给操作员【小王】授权吗？"_s, u"该操作员授权成功！"_s}));
    EXPECT_EQ(ReadGrantedPermissions(db(), u"小王"_s),
              (QSet<QString>{u"xtgl_pwd_edit"_s, u"xtgl_user_add"_s, u"xtgl_user_setquxian"_s, u"xtgl_gsxx"_s,
                             u"xtgl_printinfo"_s, u"xtgl_bhgz_set"_s, u"jbsz_yssz"_s}));
    w.reset();

    // The gate reads what the tree wrote.
    CurrentOperator = u"小王"_s;
    TfrmMain main;
    main.refreshEntries();
    msgs.clear();
    main.runEntry("Menu_system_editgsClick");
    main.runEntry("Menu_data_backupClick");
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmgsxx"_s});
    EXPECT_EQ(msgs.texts(), QStringList{Refused});
}

TEST_F(AdminWindows, AddingAndDeletingOperatorsKeepTheirGuards) {
    auto w = open<Tfrmsetquanxian_add>(u"Tfrmsetquanxian_add"_s);
    auto* user = Find<QLineEdit>(w.get(), u"UserEdt"_s);
    auto* pass = Find<QLineEdit>(w.get(), u"PassEdt"_s);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    struct Case {
        QString name, password, message, focus;
    };
    const Case refusals[] = {
        {u"  "_s, u"1"_s, u"请填写操作员名！"_s, u"UserEdt"_s},
        {u"O'Neil"_s, u"1"_s, u"操作员名称中不能出现引号！"_s, u"UserEdt"_s},
        {u"小李"_s, u"  "_s, u"请填写该操作员的登陆密码！"_s, u"PassEdt"_s},
        {u" 系统管理员 "_s, u"1"_s, u"操作员名称重复，请检查！"_s, u"UserEdt"_s},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.message.toStdString());
        msgs.clear();
        user->setText(c.name);
        pass->setText(c.password);
        Click(Find(w.get(), u"AddBtn"_s));
        EXPECT_EQ(msgs.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), Find(w.get(), c.focus));
    }
    EXPECT_EQ(count(u"select count(*) from operator"_s), 1);

    msgs.clear();
    user->setText(u" 小李 "_s);
    pass->setText(u" p1 "_s);
    Click(Find(w.get(), u"AddBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"操作员添加成功！"_s});
    EXPECT_TRUE(user->text().isEmpty() && pass->text().isEmpty());
    EXPECT_EQ(DecodePassword(db().scalar(u"select pass from operator where czy='小李'"_s).toString()),
              u" p1 "_s);
    // The count stays as the window opened.
    EXPECT_EQ(w->findChild<DataGrid*>(u"DBGridEh1"_s)->footerText(0), u"    共  1  人"_s);

    DataSet& list = *DM->FDQuery8;
    ASSERT_EQ(list.rowCount(), 2);
    msgs.clear();
    list.setCurrent(0); // 系统管理员, also the signed-in operator
    Click(Find(w.get(), u"DeleteBtn"_s));
    CurrentOperator = u"小李"_s;
    Click(Find(w.get(), u"DeleteBtn"_s));
    list.setCurrent(1);
    Click(Find(w.get(), u"DeleteBtn"_s));
    EXPECT_EQ(msgs.texts(), (QStringList{u"不能删除当前登陆操作员！"_s, u"不能删除超级用户——系统管理员！"_s,
                                         u"不能删除当前登陆操作员！"_s}));
    CurrentOperator = u"系统管理员"_s;
    msgs.clear();
    list.setCurrent(1);
    Click(Find(w.get(), u"DeleteBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"确实要删除操作员〖小李〗吗？"_s});
    EXPECT_EQ(count(u"select count(*) from operator where czy='小李'"_s), 0);
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(AdminWindows, PasswordChangeChecksTheOldOneAndTheConfirmation) {
    db().exec(u"update operator set pass=? where czy='系统管理员'"_s, {EncodePassword(u"old"_s)});
    struct Case {
        QString old, new1, new2, message;
    };
    const Case cases[] = {
        {u"wrong"_s, u"n"_s, u"n"_s, u"输入的旧密码错误，您无权修改！"_s},
        {u"old"_s, u" "_s, u"n"_s, u"请输入要修改的新密码！"_s},
        {u"old"_s, u"n"_s, u""_s, u"请输入确认密码！"_s},
        {u"old"_s, u"n1"_s, u"n2"_s, u"两次输入的密码不一致！"_s},
        {u" old "_s, u" new "_s, u"new"_s, u"操作员密码修改成功！请牢记新密码。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        msgs.clear();
        auto w = open<Tfrmsetquanxian_edit>(u"Tfrmsetquanxian_edit"_s);
        Find<QLineEdit>(w.get(), u"EdtName"_s)->setText(CurrentOperator);
        Find<QLineEdit>(w.get(), u"Edtoldpass"_s)->setText(c.old);
        Find<QLineEdit>(w.get(), u"Edtnewpass1"_s)->setText(c.new1);
        Find<QLineEdit>(w.get(), u"Edtnewpass2"_s)->setText(c.new2);
        Click(Find(w.get(), u"BtnOk"_s));
        EXPECT_EQ(msgs.texts(), QStringList{c.message});
    }
    // The first box is stored as typed, blanks kept.
    EXPECT_EQ(DecodePassword(db().scalar(u"select pass from operator where czy='系统管理员'"_s).toString()),
              u" new "_s);
}

TEST_F(AdminWindows, BackupGoesIntoTheChosenFolderAndIsRemembered) {
    QTemporaryDir folder;
    answerPath(folder.path());
    auto w = open<Tfrmdatabackup>(u"Tfrmdatabackup"_s);
    Click(Find(w.get(), u"PathSearchBtn"_s));
    const QString chosen = folder.path() + u"/"_s;
    EXPECT_EQ(Find<QLineEdit>(w.get(), u"BackPathEdt"_s)->text(), chosen);
    db().exec(u"insert into kcxx (spbh, spmc) values ('B1', '备份的商品')"_s);

    Click(Find(w.get(), u"BackBtn"_s));
    const QString target = ManualBackupFileName(chosen, QDate::currentDate());
    EXPECT_EQ(msgs.texts(),
              (QStringList{u"确实要开始备份数据吗？"_s, u"数据已成功备份为〖"_s + target + u"〗文件！"_s}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ReadBaseSetText(db(), u"backpath"), chosen);
    ASSERT_TRUE(QFile::exists(target));
    Db copy(target, DatabasePassword());
    EXPECT_EQ(copy.count(u"select count(*) from kcxx where spbh='B1'"_s), 1);

    // The next opening starts in that folder with the time of this backup.
    auto again = open<Tfrmdatabackup>(u"Tfrmdatabackup"_s);
    EXPECT_EQ(Find<QLineEdit>(again.get(), u"BackPathEdt"_s)->text(), chosen);
    EXPECT_EQ(Find<QLabel>(again.get(), u"Lbllastback"_s)->text(), ReadBaseSetText(db(), u"LastBackDate"));
}

// The root folder stands for a drive root; other paths of two characters
// or fewer are refused before the folder is looked for.
TEST_F(AdminWindows, BackupTakesTheRootFolderAndRefusesOtherShortPaths) {
    auto w = open<Tfrmdatabackup>(u"Tfrmdatabackup"_s);
    auto* path = Find<QLineEdit>(w.get(), u"BackPathEdt"_s);
    path->setText(u"/"_s);
    msgs.answer(Msg::Answer::No);
    Click(Find(w.get(), u"BackBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"确实要开始备份数据吗？"_s});
    msgs.clear();
    path->setText(u"a/"_s);
    Click(Find(w.get(), u"BackBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"备份路径不合法，请重新选择！"_s});
}

// Another computer reading the file past the wait keeps the backup's time
// from being recorded, but the copy is in place: a warning, not an error,
// and the window's work is done.
TEST_F(AdminWindows, ABackupWhoseTimeWasNotRecordedIsAWarning) {
    QTemporaryDir folder;
    const QString chosen = folder.path() + u"/"_s;
    auto w = open<Tfrmdatabackup>(u"Tfrmdatabackup"_s);
    Find<QLineEdit>(w.get(), u"BackPathEdt"_s)->setText(chosen);
    const QString before = ReadBaseSetText(db(), u"LastBackDate");
    Db other(tp.dbPath(), DatabasePassword());
    other.exec(u"begin"_s);
    other.count(u"select count(*) from kcxx"_s);
    Click(Find(w.get(), u"BackBtn"_s));
    other.exec(u"rollback"_s);

    const QString target = ManualBackupFileName(chosen, QDate::currentDate());
    ASSERT_EQ(msgs.shown().size(), 2);
    const Msg::Record& said = msgs.shown()[1];
    EXPECT_EQ(said.text, BackupTimeNotRecordedText(target, true));
    EXPECT_EQ(said.icon, Msg::Icon::Warning);
    EXPECT_EQ(said.caption, u"提示"_s);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(ReadBaseSetText(db(), u"LastBackDate"), before);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AdminWindows, RestoreRefusesAForeignFileAndLeavesTheDataAsItWas) {
    db().exec(u"insert into kcxx (spbh, spmc) values ('K1', '现有的商品')"_s);
    QTemporaryDir folder;
    const QString foreign = folder.path() + u"/Mo_20240101.db"_s;
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, only some text that came from elsewhere");
    f.close();
    bool ended = false;
    Tfrmdatarestore::setProgramEnder([&] { ended = true; });

    auto w = open<Tfrmdatarestore>(u"Tfrmdatarestore"_s);
    // A path without "MO" anywhere is refused before the question.
    Find<QLineEdit>(w.get(), u"RestorePathEdt"_s)->setText(u"/tmp/copy.db"_s);
    Click(Find(w.get(), u"BackBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"准备恢复的备份数据文件可能不合法，不能恢复！"_s});

    msgs.clear();
    answerPath(foreign);
    Click(Find(w.get(), u"PathSearchBtn"_s));
    EXPECT_EQ(Find<QLineEdit>(w.get(), u"RestorePathEdt"_s)->text(), foreign);
    Click(Find(w.get(), u"BackBtn"_s));
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.shown()[0].text, u"恢复数据将导致现在的数据文件被覆盖，确认吗？"_s);
    EXPECT_FALSE(msgs.shown()[1].text.startsWith(u"数据恢复成功"_s)) << msgs.shown()[1].text.toStdString();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(DM->connected());
    EXPECT_EQ(count(u"select count(*) from kcxx where spbh='K1'"_s), 1);
    Tfrmdatarestore::setProgramEnder({});
}

TEST_F(AdminWindows, InitialisationAsksFirstThenEmptiesTheBusinessTables) {
    db().exec(u"insert into kcxx (spbh, spmc) values ('C1', '商品')"_s);
    db().exec(u"insert into ys (ysmc) values ('黑色')"_s);
    auto w = open<Tfrmdataclearall>(u"Tfrmdataclearall"_s);
    const QString question =
        u"数据库初始化后，将删除上述所有数据表资料！\r\r但保留基本设置信息！是否确认？"_s;
    msgs.answer(Msg::Answer::No);
    Click(Find(w.get(), u"BitBtn1"_s));
    EXPECT_EQ(msgs.texts(), QStringList{question});
    EXPECT_EQ(count(u"select count(*) from kcxx"_s), 1);

    msgs.clear();
    Click(Find(w.get(), u"BitBtn1"_s));
    EXPECT_EQ(msgs.texts(), (QStringList{question, u"数据初始化成功!"_s}));
    EXPECT_EQ(count(u"select count(*) from kcxx"_s), 0);
    EXPECT_EQ(count(u"select count(*) from ys"_s), 1);
    EXPECT_EQ(count(u"select count(*) from operator"_s), 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AdminWindows, CompanyNameGoesIntoTheMainCaption) {
    TfrmMain main;
    auto w = open<QDialog>(u"Tfrmgsxx"_s);
    auto* name = Find<QLineEdit>(w.get(), u"Edtgsmc"_s);
    name->setText(u"晴岩'店"_s);
    Click(Find(w.get(), u"SureBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"公司名称中不能出现引号！"_s});
    EXPECT_TRUE(ReadBaseSetText(db(), u"gs_name").isEmpty());

    msgs.clear();
    name->setText(u"  晴岩通讯  "_s);
    Find<QLineEdit>(w.get(), u"Edtdz"_s)->setText(u"东门'路 "_s);
    Click(Find(w.get(), u"SureBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"公司信息修改成功！"_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"gs_name"), u"晴岩通讯"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"gs_dz"), u"东门'路"_s);
    // A shop on a server keeps its place in the caption.
    const QString shared = OnTestServer() ? u"    "_s + ServerPlace(tp.conninfo()) : QString();
    EXPECT_EQ(main.windowTitle(), u"晴岩手机销售管理系统 V4.0    [晴岩通讯]"_s + shared);
}

// The company name box takes what every shipped bill and list prints whole
// in its company memo, on its own paper and on every paper the page setting
// offers where the report prints at all, where it once took any length and
// a 60-character name printed as two lines cut through (and the longest
// name printed 39 characters and a sign on the repair sheet on A5); a
// longer one is refused, naming the box and the length that prints.
TEST_F(AdminWindows, ACompanyNameIsNoLongerThanPrintsWhole) {
    const QString longest = u"晴岩通讯器材连锁有限公司"_s.repeated(5).left(MaxCompanyName);
    QDir reports(SourceDir() + u"/report"_s);
    int memos = 0;
    const auto printed = [&](Report& report, const QString& text) {
        for (const PageItem& item : report.pages()[0].items)
            if (item.style.name.compare(u"Meo_Name"_s, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(item.text, text) << "at " << item.style.font.size;
                ++memos;
            }
    };
    for (const QString& file : reports.entryList({u"*.rmf"_s}, QDir::Files)) {
        for (const QString& text : {longest, u"制表单位："_s + longest}) {
            SCOPED_TRACE((file + u" "_s + text.left(5)).toStdString());
            Report report;
            report.load(reports.filePath(file));
            if (!report.setMemo(u"Meo_Name", text))
                continue;
            ASSERT_NO_THROW(report.prepare());
            printed(report, text);
        }
        Report report;
        report.load(reports.filePath(file));
        if (!report.setMemo(u"Meo_Name", longest))
            continue;
        for (const PaperName& n : paperNames())
            for (const bool landscape : {false, true}) {
                PageSetup paper = report.layout().page;
                paper.size = n.size;
                paper.landscape = landscape;
                SCOPED_TRACE((file + u" "_s + PaperText(paper)).toStdString());
                report.setPrintPage(paper);
                try {
                    report.prepare();
                } catch (const ReportError&) {
                    continue; // a paper refused prints nothing
                }
                printed(report, longest);
            }
    }
    EXPECT_GT(memos, 0);

    auto w = open<QDialog>(u"Tfrmgsxx"_s);
    auto* name = Find<QLineEdit>(w.get(), u"Edtgsmc"_s);
    name->setText(longest + u"店 "_s);
    Click(Find(w.get(), u"SureBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"公司名称最多 40 个字，单据和报表上印不下更长的名称；现在有 41 个字，请改短后再试。"_s});
    EXPECT_TRUE(ReadBaseSetText(db(), u"gs_name").isEmpty());
    EXPECT_TRUE(w->isVisible());

    msgs.clear();
    name->setText(longest);
    Click(Find(w.get(), u"SureBtn"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"公司信息修改成功！"_s});
    EXPECT_EQ(ReadBaseSetText(db(), u"gs_name"), longest);
}

// The company name's characters are counted as the operator sees them: an
// ideograph beyond the first plane is one character, where it once counted
// as its two halves and 21 of them were refused as 42; forty of them print
// whole in every shipped template's company memo, as forty others do.
TEST_F(AdminWindows, ACompanyNameCountsCharactersAsTheOperatorSeesThem) {
    QString rare;
    for (char32_t c = 0x20000; c < 0x20000 + MaxCompanyName + 1; ++c)
        rare += QString::fromUcs4(&c, 1);
    const QString longest = rare.left(2 * MaxCompanyName); // forty characters, eighty halves
    QDir reports(SourceDir() + u"/report"_s);
    int memos = 0;
    for (const QString& file : reports.entryList({u"*.rmf"_s}, QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        Report report;
        report.load(reports.filePath(file));
        if (!report.setMemo(u"Meo_Name", longest))
            continue;
        ASSERT_NO_THROW(report.prepare());
        for (const PageItem& item : report.pages()[0].items)
            if (item.style.name.compare(u"Meo_Name"_s, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(item.text, longest) << "at " << item.style.font.size;
                ++memos;
            }
    }
    EXPECT_GT(memos, 0);

    auto w = open<QDialog>(u"Tfrmgsxx"_s);
    auto* name = Find<QLineEdit>(w.get(), u"Edtgsmc"_s);
    name->setText(rare);
    Click(Find(w.get(), u"SureBtn"_s));
    EXPECT_EQ(
        msgs.texts(),
        QStringList{u"公司名称最多 40 个字，单据和报表上印不下更长的名称；现在有 41 个字，请改短后再试。"_s});
    EXPECT_TRUE(ReadBaseSetText(db(), u"gs_name").isEmpty());
    // A letter written with its accent apart is still one letter.
    const QString accented = u"e\u0301"_s.repeated(MaxCompanyName);
    for (const QString& accepted : {rare.left(2 * 21), longest, accented}) {
        msgs.clear();
        name->setText(accepted);
        Click(Find(w.get(), u"SureBtn"_s));
        EXPECT_EQ(msgs.texts(), QStringList{u"公司信息修改成功！"_s});
        EXPECT_EQ(ReadBaseSetText(db(), u"gs_name"), accepted);
        if (!w->isVisible())
            w = open<QDialog>(u"Tfrmgsxx"_s);
        name = Find<QLineEdit>(w.get(), u"Edtgsmc"_s);
    }
}

// Each tab of the print information saves its own switch and agreement,
// trimmed of blanks and line breaks, says so and stays open; the other
// tab's columns keep what they held, and the window opens on the sales tab.
TEST_F(AdminWindows, EachAgreementTabSavesOnlyItsOwnColumns) {
    WriteBaseSet(db(), u"Repairxyinfo", u"保修一年"_s);
    WriteBaseSet(db(), u"IsPrintRepair", 1);
    auto w = open<QDialog>(u"Tfrmprinttitleset"_s);
    EXPECT_EQ(Find<QTabWidget>(w.get(), u"PageControl1"_s)->currentIndex(), 0);
    EXPECT_EQ(Find<QPlainTextEdit>(w.get(), u"MeoRepairInfo"_s)->toPlainText(), u"保修一年"_s);
    // Tab leaves the agreement for its check box, as in every other box.
    auto* sell = Find<QPlainTextEdit>(w.get(), u"MeoSellInfo"_s);
    w->activateWindow();
    sell->setFocus();
    Settle();
    QTest::keyClick(sell, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find(w.get(), u"ChkSell"_s));
    EXPECT_FALSE(sell->toPlainText().contains(u'\t'));
    Find<QCheckBox>(w.get(), u"ChkSell"_s)->setChecked(true);
    sell->setPlainText(u"\n  七日内无理由退换\n"_s);
    Click(Find(w.get(), u"Btnok"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"销售协议相关参数设置成功！"_s});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ReadBaseSetBool(db(), u"IsPrintSell"));
    EXPECT_EQ(ReadBaseSetText(db(), u"Sellxyinfo"), u"七日内无理由退换"_s);
    EXPECT_TRUE(ReadBaseSetBool(db(), u"IsPrintRepair"));
    EXPECT_EQ(ReadBaseSetText(db(), u"Repairxyinfo"), u"保修一年"_s);

    msgs.clear();
    Find<QCheckBox>(w.get(), u"ChkRepair"_s)->setChecked(false);
    Find<QPlainTextEdit>(w.get(), u"MeoRepairInfo"_s)->setPlainText(u"保修两年"_s);
    Find<QPlainTextEdit>(w.get(), u"MeoSellInfo"_s)->setPlainText(u"未保存"_s);
    Click(Find(w.get(), u"Btnwxok"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"维修协议相关参数设置成功！"_s});
    EXPECT_FALSE(ReadBaseSetBool(db(), u"IsPrintRepair"));
    EXPECT_EQ(ReadBaseSetText(db(), u"Repairxyinfo"), u"保修两年"_s);
    EXPECT_EQ(ReadBaseSetText(db(), u"Sellxyinfo"), u"七日内无理由退换"_s);
    Click(Find(w.get(), u"Btnwxclose"_s));
    EXPECT_FALSE(w->isVisible());
}

// A length above 10 is told when the box is left for another control, and
// the box keeps the focus; Esc closes the window without it.
TEST_F(AdminWindows, NumberingRulesTellALongLengthOnLeavingTheBoxNotOnClosing) {
    const QVariant saved = db().scalar(u"select yggh_len from baseset"_s);
    auto w = open<QDialog>(u"Tfrmbianhaoguize_set"_s);
    ShowActive(w.get());
    auto* length = Find<QLineEdit>(w.get(), u"Edtyggh_len"_s);
    auto press = [](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        Settle();
    };
    length->setFocus();
    Settle();
    length->setText(u"11"_s);
    press(Qt::Key_Tab);
    EXPECT_EQ(msgs.texts(), QStringList{u"员工工号的自动编号位数最多只能到10位！"_s});
    EXPECT_EQ(msgs.last().caption, u"提醒"_s);
    EXPECT_EQ(QApplication::focusWidget(), length);

    msgs.clear();
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(u"select yggh_len from baseset"_s), saved) << "nothing written";
}

TEST_F(AdminWindows, NumberingRulesRefuseAPastedNonNumber) {
    auto w = open<QDialog>(u"Tfrmbianhaoguize_set"_s);
    auto* length = Find<QLineEdit>(w.get(), u"Edtspbh_len"_s);
    // A paste is not filtered like typing is.
    length->setText(u"4x"_s);
    Click(Find(w.get(), u"BtnSave"_s));
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().caption, u"提醒"_s);
    EXPECT_EQ(QApplication::focusWidget(), length);

    msgs.clear();
    length->setText(u"06"_s);
    Find<QLineEdit>(w.get(), u"Edtyggh_len"_s)->setText(u"3"_s);
    Click(Find(w.get(), u"BtnSave"_s));
    EXPECT_EQ(msgs.texts(), QStringList{u"编号规则参数设置成功！"_s});
    EXPECT_EQ(db().scalar(u"select spbh_len from baseset"_s).toInt(), 6);
}

} // namespace
