#pragma once
// Customers, suppliers, warehouses and employees are named by text in every
// bill, ledger and money record. Here: the columns a rename rewrites, in
// their fixed order inside the edit's transaction; the references that
// refuse a delete; and the employee-number proposal.
#include "masterdata/logic/dictionary.h"

#include <optional>
#include <span>

// One UPDATE of a rename: `column` takes the new value of the dictionary's
// column `key` in every row where it holds the old one. `also`, when set,
// takes the new value of `alsoKey` in the same statement.
struct RenameStep {
    const char16_t* table;
    const char16_t* column;
    const char16_t* key;
    const char16_t* also = nullptr;
    const char16_t* alsoKey = nullptr;
};

// clang-format off
// Each list in the order its statements run.
inline constexpr RenameStep CustomerRename[] = {
    {u"gdinfo", u"khmc", u"khmc"},
    {u"hgjl", u"khmc", u"khmc"},
    {u"khfld", u"khmc", u"khmc"},
    {u"khflinfo", u"khmc", u"khmc"},
    {u"khjbd", u"khmc", u"khmc"},
    {u"khjbfldtemp", u"khmc", u"khmc"},
    {u"khjbinfo", u"khmc", u"khmc"},
    {u"khyfk", u"khmc", u"khmc"},
    {u"khyfkinfo", u"khmc", u"khmc"},
    {u"khyskinfo", u"khmc", u"khmc"},
    {u"khysyf", u"khmc", u"khmc"},
    {u"spzhd", u"kh", u"khmc"},
    {u"tempygb", u"kh", u"khmc"},
    {u"wxd", u"khmc", u"khmc"},
    {u"xsd", u"khmc", u"khmc"},
    {u"xsinfo", u"khmc", u"khmc"},
    {u"xsjl", u"khmc", u"khmc"},
    {u"xsspinfo", u"khmc", u"khmc"},
    {u"xsthd", u"khmc", u"khmc"},
    {u"xsthinfo", u"khmc", u"khmc"},
    {u"ygz_tc_info", u"khmc", u"khmc"},
};

inline constexpr RenameStep SupplierRename[] = {
    {u"dbinfo", u"ghs", u"ghsmc"},
    {u"djsc", u"ghs", u"ghsmc"},
    {u"ghsfld", u"ghsmc", u"ghsmc"},
    {u"ghsflinfo", u"ghsmc", u"ghsmc"},
    {u"ghsjbd", u"ghsmc", u"ghsmc"},
    {u"ghsjbfldtemp", u"ghsmc", u"ghsmc"},
    {u"ghsjbinfo", u"ghsmc", u"ghsmc"},
    {u"ghsyfkinfo", u"ghs", u"ghsmc"},
    {u"ghsyfyt", u"ghs", u"ghsmc"},
    {u"ghsytk", u"ghs", u"ghsmc"},
    {u"ghsytkinfo", u"ghs", u"ghsmc"},
    {u"hgjl", u"ghs", u"ghsmc"},
    {u"pddinfo", u"ghs", u"ghsmc"},
    {u"rkd", u"ghs", u"ghsmc"},
    {u"rkinfo", u"ghs", u"ghsmc"},
    {u"spch", u"ghs", u"ghsmc"},
    {u"sprkinfo", u"ghs", u"ghsmc"},
    {u"spzhd", u"ghs", u"ghsmc"},
    {u"temp_xsinfo", u"ghs", u"ghsmc"},
    {u"tempygb", u"ghs", u"ghsmc"},
    {u"thd", u"ghs", u"ghsmc"},
    {u"thinfo", u"ghs", u"ghsmc"},
    {u"xsinfo", u"ghs", u"ghsmc"},
    {u"xsjl", u"ghs", u"ghsmc"},
    {u"xsthjl", u"ghs", u"ghsmc"},
};

inline constexpr RenameStep WarehouseRename[] = {
    {u"dbd", u"dcck", u"ckmc"},
    {u"dbd", u"drck", u"ckmc"},
    {u"dbinfo", u"dcck", u"ckmc"},
    {u"djsc", u"ck", u"ckmc"},
    {u"hgjl", u"chck", u"ckmc"},
    {u"pdd", u"pdck", u"ckmc"},
    {u"pddinfo", u"ck", u"ckmc"},
    {u"rkd", u"shck", u"ckmc"},
    {u"rkinfo", u"ck", u"ckmc"},
    {u"spch", u"ck", u"ckmc"},
    {u"sprkinfo", u"ck", u"ckmc"},
    {u"spzhd", u"ck", u"ckmc"},
    {u"tempygb", u"ck", u"ckmc"},
    {u"thd", u"thck", u"ckmc"},
    {u"thinfo", u"ck", u"ckmc"},
    {u"wxd", u"chck", u"ckmc"},
    {u"xsd", u"chck", u"ckmc"},
    {u"xsinfo", u"chck", u"ckmc"},
    {u"xsjl", u"chck", u"ckmc"},
    {u"xsspinfo", u"chck", u"ckmc"},
    {u"xsthd", u"shck", u"ckmc"},
    {u"xsthinfo", u"chck", u"ckmc"},
    {u"xsthinfo", u"shck", u"ckmc"},
    {u"ygz_tc_info", u"chck", u"ckmc"},
};

// Bills and money records keep the name; the salary lines and the bonus and
// penalty entries keep the number (the salary lines the name as well).
inline constexpr RenameStep EmployeeRename[] = {
    {u"dbd", u"jsr", u"xm"},
    {u"dbinfo", u"jsr", u"xm"},
    {u"gdinfo", u"jsr", u"xm"},
    {u"ghsfld", u"jsr", u"xm"},
    {u"ghsflinfo", u"jsr", u"xm"},
    {u"ghsjbd", u"jsr", u"xm"},
    {u"ghsjbfldtemp", u"jsr", u"xm"},
    {u"ghsjbinfo", u"jsr", u"xm"},
    {u"ghsyfkinfo", u"jsr", u"xm"},
    {u"ghsytk", u"jsr", u"xm"},
    {u"ghsytkinfo", u"jsr", u"xm"},
    {u"hgjl", u"xsjsr", u"xm"},
    {u"khfld", u"jsr", u"xm"},
    {u"khflinfo", u"jsr", u"xm"},
    {u"khjbd", u"jsr", u"xm"},
    {u"khjbfldtemp", u"jsr", u"xm"},
    {u"khjbinfo", u"jsr", u"xm"},
    {u"khyfk", u"jsr", u"xm"},
    {u"khyfkinfo", u"jsr", u"xm"},
    {u"khyskinfo", u"jsr", u"xm"},
    {u"pdd", u"pdr", u"xm"},
    {u"pddinfo", u"pdr", u"xm"},
    {u"rkd", u"rkjsr", u"xm"},
    {u"rkinfo", u"rkjsr", u"xm"},
    {u"spzhd", u"jsr", u"xm"},
    {u"tempygb", u"jsr", u"xm"},
    {u"thd", u"thjsr", u"xm"},
    {u"thinfo", u"thjsr", u"xm"},
    {u"wxd", u"sxjsr", u"xm"},
    {u"wxd", u"gmjsr", u"xm"},
    {u"wxd", u"qjjsr", u"xm"},
    {u"wxdinfo", u"wxr", u"xm"},
    {u"xsd", u"xsjsr", u"xm"},
    {u"xsinfo", u"xsjsr", u"xm"},
    {u"xsjl", u"xsjsr", u"xm"},
    {u"xsspinfo", u"xsjsr", u"xm"},
    {u"xsthd", u"tsjsr", u"xm"},
    {u"xsthinfo", u"gmjsr", u"xm"},
    {u"xsthinfo", u"thjsr", u"xm"},
    {u"ygz_info", u"gh", u"gh", u"xm", u"xm"},
    {u"ygz_jc_info", u"gh", u"gh"},
    {u"ygz_tc_info", u"jsr", u"xm"},
};
// clang-format on

// Runs the steps in order with bound values: old values from `before` (the
// list row as loaded), new ones from `after`. Inside the caller's transaction.
void RunRename(Db& db, std::span<const RenameStep> steps, const Row& before, const FieldValues& after);
RenameCascade RenameCascadeOf(std::span<const RenameStep> steps);

// A column whose rows refuse the delete of the entry they name.
struct UsageCheck {
    const char16_t* table;
    const char16_t* column;
};

// The ledger and the combined price-protection and rebate lists.
inline constexpr UsageCheck CustomerUsage[] = {{u"spzhd", u"kh"}, {u"khjbfldtemp", u"khmc"}};
inline constexpr UsageCheck SupplierUsage[] = {{u"spzhd", u"ghs"}, {u"ghsjbfldtemp", u"ghsmc"}};
// Any stock lot, whatever its quantity.
inline constexpr UsageCheck WarehouseUsage[] = {{u"sprkinfo", u"ck"}};
inline constexpr UsageCheck EmployeeUsage[] = {
    {u"spzhd", u"jsr"}, {u"ghsjbfldtemp", u"jsr"}, {u"khjbfldtemp", u"jsr"}};

// Whether a row of one of the tables names the entry; counted in order,
// stopping at the first that does.
bool IsInUse(Db& db, std::span<const UsageCheck> checks, const QString& name);

// The proposed next employee number from the newest number (by id), the
// number of digits and the prefix; nothing when none can be formed.
std::optional<QString> ProposeEmployeeNumber(const std::optional<QString>& newest, qint64 length,
                                             const QString& prefix);
// The same from the settings row and the newest employee.
std::optional<QString> ProposeEmployeeNumber(Db& db);
// Whether the dialogs propose a number on their own (yggh_auto = 1).
bool EmployeeNumberAuto(Db& db);
