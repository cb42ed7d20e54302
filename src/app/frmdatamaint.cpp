/*
 * Puts the dialogs around backup, restore and clearing of the shop's data. Each one checks its
 * input, asks for confirmation, runs the work inside Msg::guard under an hourglass, and closes
 * only when the work succeeded. After a failure the dialog stays open for another try. The work
 * runs in the window's own thread, so the windows do not respond while it lasts. A restore also
 * ends the program, through a replaceable function shared by the whole process.
 */
#include "app/frmdatamaint.h"

#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/pathchooser.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Starts hidden with a range of 0 to 100, so the value 100 set by fillBar means full. The clearing
// window replaces the range with its own.
QProgressBar* hiddenBar(QWidget* parent) {
    auto* bar = Named(new QProgressBar(parent), u"ProgressBar1");
    bar->setRange(0, 100);
    bar->setVisible(false);
    return bar;
}

// The bar shows full at once: the copy gives no progress of its own.
void fillBar(QProgressBar* bar) {
    bar->setVisible(true);
    bar->setValue(100);
    // Lets the bar be painted now, because the copy that follows blocks the event loop until it is
    // done.
    QCoreApplication::processEvents();
}

// Returns a reference to one function-local static, so setProgramEnder can assign through it and a
// later restore calls what was put there.
std::function<void()>& programEnder() {
    static std::function<void()> ender = [] { QCoreApplication::exit(0); };
    return ender;
}

} // namespace

Tfrmdatabackup::Tfrmdatabackup(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"数据备份"_s);
    auto* box = new QGroupBox(u"数据备份"_s, this);
    BackPathEdt = Named(new QLineEdit(box), u"BackPathEdt");
    BackPathEdt->setReadOnly(true);
    // Wide enough for a whole folder path, not only its tail.
    BackPathEdt->setMinimumWidth(Scaled(360));
    PathSearchBtn = Named(new QToolButton(box), u"PathSearchBtn");
    PathSearchBtn->setText(u"..."_s);
    PathSearchBtn->setToolTip(u"选择备份数据存放位置"_s);
    Lbllastback = Named(new QLabel(box), u"Lbllastback");
    Lbllastback->setStyleSheet(u"color: blue"_s);
    ProgressBar1 = hiddenBar(box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(u"备份路径："_s, box), 0, 0);
    grid->addWidget(BackPathEdt, 0, 1);
    grid->addWidget(PathSearchBtn, 0, 2);
    grid->addWidget(new QLabel(u"上次备份数据时间："_s, box), 1, 0);
    grid->addWidget(Lbllastback, 1, 1, 1, 2);
    grid->addWidget(ProgressBar1, 2, 0, 1, 3);
    BackBtn = Named(new QPushButton(u"备份(&S)"_s, this), u"BackBtn");
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn");
    auto* layout = new QGridLayout(this);
    layout->addWidget(box, 0, 0, 1, 3);
    layout->addWidget(BackBtn, 1, 1);
    layout->addWidget(CancelBtn, 1, 2);
    connect(PathSearchBtn, &QToolButton::clicked, this, &Tfrmdatabackup::PathSearchBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &Tfrmdatabackup::BackBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrmdatabackup::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Read again at every show, so a reopened window has the current folder and time. The guard
    // keeps a database error from escaping into Qt's event handling.
    Msg::guard([&] {
        BackPathEdt->setText(BackupFolderShown(ReadBaseSetText(DM->db(), u"backpath"), ProgramDir()));
        const QString last = ReadBaseSetText(DM->db(), u"LastBackDate");
        Lbllastback->setText(last.isEmpty() ? u"暂时还未备份过数据"_s : last);
    });
}

void Tfrmdatabackup::PathSearchBtnClick() {
    // The leading true asks for a folder; the restore window passes false to pick a file. An empty
    // answer means nothing was chosen, and the old path stays.
    QString path = ChoosePath(this, {true, u"选择备份路径"_s, BackPathEdt->text(), {}});
    if (path.isEmpty())
        return;
    // The path is kept with forward slashes and one at the end. On Windows, D:\data becomes
    // D:/data/, while a path already ending in a slash is not given a second one.
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    BackPathEdt->setText(path);
}

void Tfrmdatabackup::BackBtnClick() {
    const QString folder = BackPathEdt->text().trimmed();
    if (folder.isEmpty()) {
        Msg::info(u"请选择数据备份路径！"_s);
        PathSearchBtn->setFocus();
        return;
    }
    // The root folder is this system's drive root: short, yet a folder.
    if (folder.size() <= 2 && folder != u"/"_s) {
        Msg::warning(u"备份路径不合法，请重新选择！"_s);
        PathSearchBtn->setFocus();
        return;
    }
    if (!QDir(folder).exists()) {
        Msg::warning(u"存放备份文件的目标文件夹不存在，请重新选择！"_s, u"请检查"_s);
        PathSearchBtn->setFocus();
        return;
    }
    if (!Msg::yesNo(u"确实要开始备份数据吗？"_s))
        return;
    // Both are filled inside the guarded call and read after it. An empty unrecorded means the
    // backup time was stored too.
    QString target, unrecorded;
    bool ok = false;
    {
        HourglassGuard hourglass;
        fillBar(ProgressBar1);
        ok = Msg::guard([&] {
            // This exception is caught inside the guard so that it does not count as a failure: ok
            // stays true and the user gets the warning text instead. Any other error reaches the
            // guard and leaves ok false.
            try {
                target = RunManualBackup(DM->db(), folder, QDateTime::currentDateTime());
            } catch (const BackupTimeNotRecorded& e) {
                unrecorded = e.text();
            }
        });
    }
    if (!ok)
        return;
    // The copy is made either way; only its time may be missing.
    if (unrecorded.isEmpty())
        Msg::info(u"数据已成功备份为〖%1〗文件！"_s.arg(target));
    else
        Msg::warning(unrecorded);
    accept();
}

Tfrmdatarestore::Tfrmdatarestore(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"数据恢复"_s);
    auto* box = new QGroupBox(u"数据恢复"_s, this);
    RestorePathEdt = Named(new QLineEdit(box), u"RestorePathEdt");
    RestorePathEdt->setReadOnly(true);
    RestorePathEdt->setMinimumWidth(Scaled(360));
    PathSearchBtn = Named(new QToolButton(box), u"PathSearchBtn");
    PathSearchBtn->setText(u"..."_s);
    PathSearchBtn->setToolTip(u"选择备份数据存放位置"_s);
    auto* warning = new QLabel(u"数据恢复是不可逆的，请谨慎操作！恢复前，软件将自动备份一次数据。"_s, box);
    warning->setStyleSheet(u"color: red"_s);
    ProgressBar1 = hiddenBar(box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(u"请选择一个要恢复的数据库文件："_s, box), 0, 0, 1, 2);
    grid->addWidget(RestorePathEdt, 1, 0);
    grid->addWidget(PathSearchBtn, 1, 1);
    grid->addWidget(warning, 2, 0, 1, 2);
    grid->addWidget(ProgressBar1, 3, 0, 1, 2);
    BackBtn = Named(new QPushButton(u"恢复(&R)"_s, this), u"BackBtn");
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn");
    auto* layout = new QGridLayout(this);
    layout->addWidget(box, 0, 0, 1, 3);
    layout->addWidget(BackBtn, 1, 1);
    layout->addWidget(CancelBtn, 1, 2);
    connect(PathSearchBtn, &QToolButton::clicked, this, &Tfrmdatarestore::PathSearchBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &Tfrmdatarestore::BackBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

// An empty function brings back the default of leaving the event loop with code 0. Storing it as
// it is would make the call after a restore throw.
void Tfrmdatarestore::setProgramEnder(std::function<void()> ender) {
    programEnder() = ender ? std::move(ender) : [] { QCoreApplication::exit(0); };
}

void Tfrmdatarestore::PathSearchBtnClick() {
    const QString path =
        ChoosePath(this, {false, u"选择备份数据"_s, ProgramDir() + u"backup/"_s, u"数据库文件(*.db)"_s});
    if (!path.isEmpty())
        RestorePathEdt->setText(path);
}

void Tfrmdatarestore::BackBtnClick() {
    const QString path = RestorePathEdt->text().trimmed();
    if (path.isEmpty()) {
        Msg::warning(u"选择要恢复的备份数据文件！"_s);
        RestorePathEdt->setFocus();
        return;
    }
    if (!path.toUpper().contains(u"MO"_s)) {
        Msg::error(u"准备恢复的备份数据文件可能不合法，不能恢复！"_s, u"提示"_s);
        RestorePathEdt->setFocus();
        return;
    }
    if (!Msg::yesNo(u"恢复数据将导致现在的数据文件被覆盖，确认吗？"_s))
        return;
    // Receives the place of the safety copy, which the closing message shows so that the user can
    // find the former data.
    QString safety;
    bool ok = false;
    {
        HourglassGuard hourglass;
        fillBar(ProgressBar1);
        const QString backupDir = ProgramDir() + u"backup/"_s;
        // The folder is made before the restore starts, as the safety copy is written there.
        // mkpath does nothing when it already exists.
        QDir().mkpath(backupDir);
        ok = Msg::guard(
            [&] { safety = RestoreShop(DM->db(), path, DatabasePassword(), backupDir, QDate::currentDate()); });
    }
    if (!ok)
        return;
    // The order matters: the user reads where the safety copy lies, the dialog closes, and only
    // then is the program told to end.
    Msg::info(
        u"数据恢复成功！请重新登陆软件。。。为保证您的数据安全，软件在恢复数据前\r\r已备份了一次数据，存放在：%1"_s
            .arg(safety));
    accept();
    // The first pair of parentheses fetches the stored function, the second runs it. The default
    // only asks the event loop to stop, so this method still returns normally.
    programEnder()();
}

Tfrmdataclearall::Tfrmdataclearall(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"数据初始化"_s);
    const QStringList pieces = {u"警告：数据初始化将清除您所有的商品资料数据、采购入库数"_s,
                                u"据、采购退货数据、销售出库数据、销售退货数据、销售换货"_s,
                                u"数据、库存调拨数据、库存盘点数据、价保、返利数据......"_s,
                                u"仅保留一些基础设置数据，一般只需在初次使用软件时操作一"_s,
                                u"次，正式启用后不得进行此项操作，否则上述数据将会被全部"_s,
                                u"清除！！"_s};
    // The pieces are parted by carriage returns, which a label here does not
    // break on: shown as one line, the warning was twice the screen wide.
    auto* warning = Named(new QLabel(pieces.join(u"\r\r"_s).replace(u'\r', u'\n'), this), u"Label1");
    warning->setStyleSheet(u"color: red; font-size: 14pt"_s);
    ProgressBar1 = hiddenBar(this);
    // One step per table to be cleared, so the number reported by ClearAllData can be set as the
    // bar's value without conversion.
    ProgressBar1->setRange(0, int(ClearAllTables().size()));
    BitBtn1 = Named(new QPushButton(u"开始数据初始化(&S)"_s, this), u"BitBtn1");
    BitBtn2 = Named(new QPushButton(u"取消退出(&X)"_s, this), u"BitBtn2");
    auto* layout = new QGridLayout(this);
    layout->addWidget(warning, 0, 0, 1, 3);
    layout->addWidget(ProgressBar1, 1, 0, 1, 3);
    layout->addWidget(BitBtn1, 2, 1);
    layout->addWidget(BitBtn2, 2, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmdataclearall::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrmdataclearall::BitBtn1Click() {
    if (!Msg::yesNo(u"数据库初始化后，将删除上述所有数据表资料！\r\r但保留基本设置信息！是否确认？"_s))
        return;
    ProgressBar1->setVisible(true);
    bool ok = false;
    {
        HourglassGuard hourglass;
        // The callback runs during the clearing, in this same thread, which is why it may touch
        // the bar directly.
        ok = Msg::guard([&] { ClearAllData(DM->db(), [&](int n) { ProgressBar1->setValue(n); }); });
    }
    // Reset after success and failure alike, so a second try starts from an empty bar.
    ProgressBar1->setValue(0);
    if (!ok)
        return;
    Msg::info(u"数据初始化成功!"_s);
    accept();
}
