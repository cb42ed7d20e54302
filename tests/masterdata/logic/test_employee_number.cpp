/*
 * Checks the number proposed for the next employee. The table of cases runs the rule alone on a
 * given newest number, length and prefix; the database test then shows where those three come
 * from, the latest ygxx row and two stored settings.
 */
#include "app/logic/settings.h"
#include "masterdata/logic/parties.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

struct NumberCase {
    const char* id;
    // Empty while there is no employee yet; an empty proposed means that no number can be
    // suggested.
    std::optional<QString> newest;
    qint64 length;
    QString prefix;
    std::optional<QString> proposed;
};

// With a prefix of two letters, ABC07 leaves C07, which is no number, so nothing is proposed. At
// most nine zeros are filled in: after 5, length 10 gives nine zeros and a 6, while length 11
// would need ten and gives nothing.
const NumberCase numberCases[] = {
    {"first_without_prefix", std::nullopt, 4, u""_s, u"0001"_s},
    {"first_with_prefix", std::nullopt, 3, u"YG"_s, u"YG001"_s},
    {"first_of_one_digit", std::nullopt, 1, u""_s, u"1"_s},
    {"first_of_ten_digits", std::nullopt, 10, u""_s, u"0000000001"_s},
    {"first_with_length_0", std::nullopt, 0, u""_s, std::nullopt},
    {"first_with_length_11", std::nullopt, 11, u""_s, std::nullopt},
    {"padded", u"0009"_s, 4, u""_s, u"0010"_s},
    {"longer_than_length_not_cut", u"9999"_s, 4, u""_s, u"10000"_s},
    {"after_prefix", u"YG00012"_s, 5, u"YG"_s, u"YG00013"_s},
    {"older_number_without_prefix", u"12"_s, 5, u"YG"_s, u"YG00013"_s},
    {"tail_not_a_number", u"ABC07"_s, 5, u"YG"_s, std::nullopt},
    // The removed characters are not compared with the prefix.
    {"other_letters_of_prefix_length", u"AB07"_s, 3, u"YG"_s, u"YG008"_s},
    // A prefix of digits: counting goes on after it.
    {"numeric_prefix", u"88005"_s, 3, u"88"_s, u"88006"_s},
    {"numeric_prefix_older_number", u"12"_s, 3, u"88"_s, u"88013"_s},
    {"prefix_changed_since", u"YG0041"_s, 4, u"E"_s, std::nullopt},
    {"shortfall_of_ten", u"5"_s, 11, u""_s, std::nullopt},
    {"shortfall_of_nine", u"5"_s, 10, u""_s, u"0000000006"_s},
    {"beyond_32_bits", u"99999999999"_s, 4, u""_s, std::nullopt},
    {"not_a_number", u"X"_s, 4, u""_s, std::nullopt},
};

// GoogleTest finds this by argument type and prints the id in place of the raw bytes of the
// struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.id;
}

class EmployeeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(EmployeeNumberTest, Proposes) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ProposeEmployeeNumber(c.newest, c.length, c.prefix), c.proposed);
}

// The ids become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EmployeeNumberTest, ::testing::ValuesIn(numberCases),
                         [](const auto& p) { return std::string(p.param.id); });

TEST(EmployeeNumberDbTest, TheNewestRowDrivesTheProposalNotTheHighestNumber) {
    TempProgram tp;
    Db& db = tp.db();
    WriteBaseSet(db, u"yggh_len", 4);
    WriteBaseSet(db, u"yggh_first", u""_s);
    EXPECT_EQ(ProposeEmployeeNumber(db), u"0001"_s);
    db.exec(u"insert into ygxx (gh, xm) values ('0007', '甲')"_s);
    db.exec(u"insert into ygxx (gh, xm) values ('0003', '乙')"_s);
    // 0003 was inserted last, so 0004 follows although 0007 is higher.
    EXPECT_EQ(ProposeEmployeeNumber(db), u"0004"_s);
    WriteBaseSet(db, u"yggh_first", u"YG"_s);
    EXPECT_EQ(ProposeEmployeeNumber(db), u"YG0004"_s);
}

} // namespace
