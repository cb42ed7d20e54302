/*
 * Turns SQL written for SQLite, called the file here, into SQL for PostgreSQL, called the server.
 * Text is cut into tokens by lex(), a Rewrite keeps edits beside those tokens, and ToServerSql
 * makes one pass over them before placing NULLs and expanding aggregates. The schema functions
 * split a script with SplitStatements, ask SchemaObjectOf what each statement makes, and rewrite
 * tables, indexes, views and triggers in their own ways. ColumnNulls, gathered from the schema
 * script, tells both ORDER BY terms and indexes where a NULLS clause can be left out, so the two
 * agree.
 */
#include "kit/db/dialect.h"

#include <QHash>
#include <QRegularExpression>

#include <map>
#include <optional>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Word covers keywords and bare names alike, since telling them apart is left to isKeyword().
// Ident is a name in double quotes, backticks or square brackets, with its quotes still on.
enum class T { Word, Text, Ident, Number, Param, Punct, Space, Comment };

// Offsets into the lexed text. Tokens touch one another without gaps, spaces and comments
// included, so printing them in order gives the text back.
struct Tok {
    T kind;
    qsizetype at, len;
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127;
}

// Each turn takes at least one character, so the loop ends on malformed text too. The order of the
// tests matters: comments are tried before punctuation, or "--" would come out as two minus signs,
// and digits before words, because isWordChar() accepts digits as well.
std::vector<Tok> lex(QStringView s) {
    std::vector<Tok> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Expects i on the opening quote and leaves it just past the closing one. A doubled quote
    // belongs to the content, so 'it''s' is one token of seven characters. Without a closing quote
    // the token runs to the end of the text.
    auto closeQuote = [&](QChar q) {
        ++i;
        while (i < n) {
            if (s[i] == q) {
                if (i + 1 < n && s[i + 1] == q) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s[i];
        T kind = T::Punct;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = T::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = T::Comment;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(s[i] == u'*' && s[i + 1] == u'/'))
                ++i;
            i = std::min(n, i + 2);
            kind = T::Comment;
        } else if (c == u'\'') {
            closeQuote(c);
            kind = T::Text;
        } else if (c == u'"' || c == u'`') {
            closeQuote(c);
            kind = T::Ident;
        } else if (c == u'[') {
            while (i < n && s[i] != u']')
                ++i;
            i = std::min(n, i + 1);
            kind = T::Ident;
        } else if (c == u'?') {
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            kind = T::Param;
        } else if ((c == u':' || c == u'@') && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == u'_') &&
                   !(i > 0 && s[i - 1] == u':')) {
            // A colon starts a parameter only before a letter or underscore. In x::text the first
            // colon is followed by another colon, so it falls through to the two-character
            // punctuation and the cast stays whole.
            ++i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_'))
                ++i;
            kind = T::Param;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
                i += 2;
                while (i < n && (s[i].isDigit() || QStringView(u"abcdefABCDEF").contains(s[i])))
                    ++i;
            } else {
                while (i < n && (s[i].isDigit() || s[i] == u'.'))
                    ++i;
                if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                    // Looks ahead with j and moves i only once a digit is found. So 1e-5 is one
                    // number, while 2else gives the number 2 and the word else.
                    qsizetype j = i + 1;
                    if (j < n && (s[j] == u'+' || s[j] == u'-'))
                        ++j;
                    if (j < n && s[j].isDigit()) {
                        i = j;
                        while (i < n && s[i].isDigit())
                            ++i;
                    }
                }
            }
            kind = T::Number;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = T::Word;
        } else {
            // Pairs that later steps must see as one token, such as == and ||. An operator missing
            // from the list comes out as single characters, which is harmless to the text because
            // they are printed side by side again.
            static const QStringView twos[] = {u"||", u"==", u"!=", u"<>", u"<=", u">=", u"<<", u">>", u"::"};
            i += 1;
            for (QStringView two : twos)
                if (s.mid(start).startsWith(two)) {
                    i = start + 2;
                    break;
                }
        }
        out.push_back({kind, start, i - start});
    }
    return out;
}

// A statement's tokens with the edits made to them.
class Rewrite {
public:
    // Only a view of the text is kept, so the caller's string must outlive the object. Token
    // indexes never shift, because edits are stored apart from the tokens.
    explicit Rewrite(QStringView sql) : s_(sql), t_(lex(sql)) {}

    int size() const { return static_cast<int>(t_.size()); }
    // Gives the original text even after the token was edited. The view points into the source,
    // and callers subtract data pointers to learn a token's position there. The index must be that
    // of a real token; word() and punct() check the range themselves.
    QStringView text(int i) const { return s_.mid(t_[i].at, t_[i].len); }
    T kind(int i) const { return t_[i].kind; }
    bool significant(int i) const { return t_[i].kind != T::Space && t_[i].kind != T::Comment; }
    // The next significant token after `i`; size() when none.
    int next(int i) const {
        // From size() it gives size() again, so chains such as next(next(i)) need no check between
        // the steps.
        for (++i; i < size(); ++i)
            if (significant(i))
                return i;
        return size();
    }
    int prev(int i) const {
        // Gives -1 when nothing stands before, which word() and punct() accept and answer with
        // false.
        for (--i; i >= 0; --i)
            if (significant(i))
                return i;
        return -1;
    }
    // A quoted name is an Ident and never matches here, so a column called "order" is not taken
    // for the keyword.
    bool word(int i, QStringView w) const {
        return i >= 0 && i < size() && t_[i].kind == T::Word && text(i).compare(w, Qt::CaseInsensitive) == 0;
    }
    bool punct(int i, QStringView p) const {
        return i >= 0 && i < size() && t_[i].kind == T::Punct && text(i) == p;
    }
    // The ')' that closes the '(' at `i`; size() when none.
    int closing(int i) const {
        // Brackets inside literals, quoted names and comments are not Punct tokens and so are not
        // counted. For (a(b)c) the depth goes 1, 2, 1, 0 and the last bracket is returned.
        int depth = 0;
        for (; i < size(); ++i) {
            if (punct(i, u"("))
                ++depth;
            else if (punct(i, u")") && --depth == 0)
                return i;
        }
        return size();
    }
    // The last token of the operand that starts at `i`: a literal, a
    // parameter, a name (dotted, maybe called) or a bracketed expression.
    int operandEnd(int i) const {
        if (i >= size())
            return size() - 1;
        if (punct(i, u"("))
            return closing(i);
        // A sign belongs to the operand after it, so -x.y ends at y.
        if (punct(i, u"-") || punct(i, u"+"))
            return operandEnd(next(i));
        if (kind(i) == T::Word || kind(i) == T::Ident) {
            int end = i;
            // Steps over a dot and the name behind it as a pair: in main.t.c the end moves from
            // main to t to c. A bracket right after the last part makes it a call, and the operand
            // then ends at that call's closing bracket.
            while (punct(next(end), u".") && next(next(end)) < size())
                end = next(next(end));
            if (punct(next(end), u"("))
                return closing(next(end));
            return end;
        }
        return i;
    }
    // The last token of an operand and the texts joined to it with ||.
    int joinedEnd(int i) const {
        int end = operandEnd(i);
        // For '%' || ?1 || '%' the end moves from the first literal to the parameter and on to the
        // last literal.
        while (punct(next(end), u"||"))
            end = operandEnd(next(next(end)));
        return end;
    }

    // Replaces any earlier replacement of the same token and marks it edited, which makes the main
    // loop of ToServerSql pass over it. An index at size() may be given: it is stored but result()
    // never reaches it.
    void replace(int i, QString with) { replaced_[i] = std::move(with); }
    void drop(int i) { replaced_[i] = QString(); }
    // Additions pile up in the order of the calls and are printed even if the token itself is
    // replaced or dropped. They do not count as an edit, so the token can still be translated.
    void after(int i, const QString& text) { after_[i] += text; }
    bool edited(int i) const { return replaced_.count(i) > 0; }

    // The edited tokens from `from` up to `to` (all by default).
    QString result(int from = 0, int to = -1) const {
        if (to < 0)
            to = size();
        QString out;
        out.reserve(s_.size() + 32);
        // Spaces and comments are printed like the rest, so dropping a word leaves the spaces
        // around it in place.
        for (int i = from; i < to; ++i) {
            auto r = replaced_.find(i);
            if (r != replaced_.end())
                out += r->second;
            else
                out += text(i);
            auto a = after_.find(i);
            if (a != after_.end())
                out += a->second;
        }
        return out;
    }

private:
    QStringView s_;
    std::vector<Tok> t_;
    std::map<int, QString> replaced_;
    std::map<int, QString> after_;
};

// A GLOB pattern as an anchored POSIX regular expression.
QString globToRegex(QStringView glob) {
    // The anchors are needed because GLOB matches the whole text while a regular expression
    // matches anywhere in it. For example ab*.t?t becomes ^ab.*\.t.t$.
    QString re = u"^"_s;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob[i];
        if (c == u'*') {
            re += u".*"_s;
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'[') {
            // The search begins after the first character of the set, because a closing bracket in
            // that place is a member: []a] is a set of two. The set is copied as it stands, with
            // its ranges. An opening bracket that is never closed is matched literally.
            const qsizetype end = glob.indexOf(u']', i + 2);
            if (end < 0) {
                re += u"\\["_s;
                continue;
            }
            re += glob.mid(i, end - i + 1).toString();
            i = end;
        } else if (QStringView(u"\\.^$|()+{}").contains(c)) {
            re += u'\\';
            re += c;
        } else {
            re += c;
        }
    }
    return re + u'$';
}

// Decides whether a bare word can be a name or an alias. A word not listed counts as a name; null
// and true are left out, so they pass for operands.
bool isKeyword(QStringView w) {
    static const QStringView words[] = {
        u"select", u"from",   u"where",  u"group",     u"order",  u"by",    u"having", u"limit",  u"offset",
        u"union",  u"except", u"intersect", u"join",   u"left",   u"right", u"inner",  u"outer",  u"cross",
        u"full",   u"natural", u"on",    u"using",     u"and",    u"or",    u"not",    u"when",   u"then",
        u"else",   u"end",    u"case",   u"in",        u"is",     u"like",  u"ilike",  u"glob",   u"between",
        u"as",     u"set",    u"values", u"distinct",  u"all",    u"return", u"into",  u"escape", u"window",
        u"returning", u"collate", u"asc", u"desc",     u"exists"};
    for (QStringView k : words)
        if (w.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the token at `i` ends an operand (a binary operator may follow).
bool operandEnds(const Rewrite& r, int i) {
    // Tells a sign from an operator. In "order by +x" the word before the plus is a keyword, so
    // the plus is unary; in "a + x" it follows a name and adds.
    if (i < 0)
        return false;
    switch (r.kind(i)) {
    case T::Ident:
    case T::Number:
    case T::Text:
    case T::Param:
        return true;
    case T::Word:
        return !isKeyword(r.text(i));
    default:
        return r.punct(i, u")");
    }
}

// Whether the token at `i` names the subquery before it (an alias).
bool named(const Rewrite& r, int i) {
    // Looks at the token after a closing bracket. In ") t" and ") as t" there is a name, in ")
    // where" there is none because where is a keyword.
    if (i >= r.size())
        return false;
    if (r.word(i, u"as"))
        return true;
    return (r.kind(i) == T::Word && !isKeyword(r.text(i))) || r.kind(i) == T::Ident;
}

// The arguments of the call whose '(' is at `open`, as texts.
QStringList argumentsOf(const Rewrite& r, int open, int close) {
    QStringList out;
    QString arg;
    int depth = 0;
    // A comma splits only at depth 0, so (a, f(b, c)) gives "a" and "f(b, c)". Empty brackets give
    // one empty text rather than an empty list.
    for (int j = open + 1; j < close; ++j) {
        if (r.punct(j, u"("))
            ++depth;
        else if (r.punct(j, u")"))
            --depth;
        if (depth == 0 && r.punct(j, u",")) {
            out << arg.trimmed();
            arg.clear();
            continue;
        }
        arg += r.text(j);
    }
    out << arg.trimmed();
    return out;
}

// The file's own aggregates in the server's words: money_sum(x[, n]) as
// built-in sums of each figure's whole ten-thousandths and what it holds
// beyond them (db/server.sql), group_concat as string_agg. One call a turn,
// the innermost first where they nest.
bool expandAggregates(QString& text) {
    // The text is lexed again on every call, because the replacement made by the last one has
    // moved the tokens behind it.
    const Rewrite r(text);
    for (int i = 0; i < r.size(); ++i) {
        const bool money = r.word(i, u"money_sum"), concat = r.word(i, u"group_concat");
        const int open = r.next(i);
        if ((!money && !concat) || !r.punct(open, u"("))
            continue;
        const int close = r.closing(open);
        if (close >= r.size())
            continue;
        bool inner = false;
        // An outer call is skipped while it still holds another one. The scan goes on into its
        // arguments and expands the inner call, and a later turn finds the outer one free of
        // calls.
        for (int j = open + 1; j < close && !inner; ++j)
            inner = (r.word(j, u"money_sum") || r.word(j, u"group_concat")) && r.punct(r.next(j), u"(");
        if (inner)
            continue;
        const QStringList args = argumentsOf(r, open, close);
        QString with;
        if (money) {
            const QString x = args.value(0);
            // Both parts are weighted by the second argument, whose brackets keep an expression
            // such as a+b whole under the multiplication. The two texts go to a single arg() call,
            // which fills the places in one pass, so a %1 inside an argument is not filled in
            // again.
            if (args.size() > 1)
                with = u"money_result(sum(money_tt(%1)::numeric*(%2)), sum(money_rest(%1)*(%2)))"_s.arg(x, args[1]);
            else
                with = u"money_result(sum(money_tt(%1)), sum(money_rest(%1)))"_s.arg(x);
        } else {
            // string_agg needs text and a separator, where group_concat takes any value and uses a
            // comma by default: group_concat(id) becomes string_agg((id)::text, ',').
            with = u"string_agg((%1)::text, %2)"_s.arg(args.value(0), args.size() > 1 ? args[1] : u"','"_s);
        }
        // The token views point into text, so pointer differences are positions in it. Both must
        // be taken before the replacement, after which r's views no longer hold; that is why the
        // function returns at once.
        const qsizetype from = r.text(i).data() - text.constData();
        const qsizetype to = r.text(close).data() - text.constData() + 1;
        text.replace(from, to - from, with);
        return true;
    }
    return false;
}

QString quoted(const QString& text) {
    QString t = text;
    t.replace(u'\'', u"''"_s);
    return u'\'' + t + u'\'';
}

// Undoes quoted(): takes off the outer quotes, which must be there, and makes doubled quotes
// single again.
QString unquotedText(QStringView literal) {
    QString t = literal.mid(1, literal.size() - 2).toString();
    t.replace(u"''"_s, u"'"_s);
    return t;
}

} // namespace

namespace {

// The file's pragmas: table_info read from the server's catalogue, with
// the file's names of the types; the settings of the file's engine are
// nothing on a server.
std::optional<ServerStatement> serverPragma(const Rewrite& r, int first) {
    if (!r.word(first, u"pragma"))
        return std::nullopt;
    ServerStatement out;
    out.reads = true;
    const int name = r.next(first);
    if (r.word(name, u"table_info") && r.punct(r.next(name), u"(")) {
        QString table = r.text(r.next(r.next(name))).toString();
        if (table.size() > 1 && (table.front() == u'\'' || table.front() == u'"'))
            table = table.mid(1, table.size() - 2);
        // The server folds unquoted names to lower case, so the name is looked up that way. Single
        // quotes are taken out because the name is put inside a quoted literal in the query below.
        table = table.toLower().replace(u'\'', QString());
        // The result has the columns a reader of table_info expects. cid counts from 0 while
        // attnum counts from 1, and pk is 1 for any column of the primary key, not its place in
        // the key. An unknown table gives no rows, since to_regclass is then null.
        out.text = QStringLiteral(
                       "select a.attnum - 1 as cid, a.attname::text as name, case format_type(a.atttypid, a.atttypmod) "
                       "when 'bigint' then 'INTEGER' when 'double precision' then 'REAL' when 'text' then 'TEXT' "
                       "when 'bytea' then 'BLOB' else upper(format_type(a.atttypid, a.atttypmod)) end as type, "
                       "a.attnotnull::int as notnull, pg_get_expr(d.adbin, d.adrelid) as dflt_value, "
                       "coalesce((select 1 from pg_index i where i.indrelid = a.attrelid and i.indisprimary and "
                       "a.attnum = any(i.indkey)), 0) as pk from pg_attribute a left join pg_attrdef d on "
                       "d.adrelid = a.attrelid and d.adnum = a.attnum where a.attrelid = to_regclass('%1') and "
                       "a.attnum > 0 and not a.attisdropped order by a.attnum")
                       .arg(table)
                       .toUtf8();
        return out;
    }
    out.text = "select null as pragma where false";
    return out;
}


// ---- Where NULL sorts ---------------------------------------------------------

// The depth of brackets each token stands at; a bracket stands outside
// what it encloses.
std::vector<int> depthsOf(const Rewrite& r) {
    std::vector<int> out(r.size());
    int depth = 0;
    for (int i = 0; i < r.size(); ++i) {
        // The depth falls before a closing bracket is recorded and rises after an opening one, so
        // both get the outer depth: in f(a) the tokens stand at 0, 0, 1, 0. A stray closing
        // bracket cannot take the depth below 0.
        if (r.punct(i, u")"))
            depth = std::max(0, depth - 1);
        out[i] = depth;
        if (r.punct(i, u"("))
            ++depth;
    }
    return out;
}

bool isName(const Rewrite& r, int i) {
    return i >= 0 && i < r.size() &&
           (r.kind(i) == T::Ident || (r.kind(i) == T::Word && !isKeyword(r.text(i))));
}

// Quoted names are put in lower case too, so that every spelling meets the keys of ColumnNulls,
// which are stored that way.
QString nameAt(const Rewrite& r, int i) {
    QString n = r.text(i).toString();
    if (r.kind(i) == T::Ident)
        n = n.mid(1, n.size() - 2);
    return n.toLower();
}

struct ColumnRef {
    QString qualifier, column;
};

// The tokens from `a` to `e` as a column's name, alone or after its
// table's; none for anything else.
std::optional<ColumnRef> columnRef(const Rewrite& r, int a, int e) {
    // The end must be the very token reached, so a call, a sum or a name of three parts gives
    // none. After a dot a keyword is accepted as a column, as in t.order.
    if (a == e && isName(r, a))
        return ColumnRef{{}, nameAt(r, a)};
    const int dot = r.next(a), b = r.next(dot);
    if (b == e && isName(r, a) && r.punct(dot, u".") && (isName(r, b) || r.kind(b) == T::Word))
        return ColumnRef{nameAt(r, a), nameAt(r, b)};
    return std::nullopt;
}

bool isRowid(const QString& column) {
    return column == u"rowid"_s || column == u"_rowid_"_s;
}

// One SELECT, as far as its ORDER BY needs it: what its FROM reads (a
// table or view by name, or something else), which of those an outer join
// may leave empty, and its results with their names.
struct Select {
    // Of a dotted relation only the last part is kept. The alias is empty when there is none, and
    // the relation's own name then serves as the qualifier.
    struct Source {
        QString relation, alias;
        bool named = true;     // a table or view, not a subquery
        bool mayBeNull = false; // the empty side of an outer join
    };
    struct Result {
        // Both ends are included, and the alias is not part of the range.
        int from = 0, to = 0; // its expression's tokens
        QString name;
    };
    std::vector<Source> sources;
    std::vector<Result> results;
    // Set by * or t.*. The number of columns is then not known, and an ORDER BY by position cannot
    // be resolved.
    bool star = false;
    // A compound SELECT, or none found: nothing is known of its terms.
    bool unknown = false;
};

Select selectOf(const Rewrite& r, const std::vector<int>& depth, int order) {
    Select s;
    const int d = depth[order];
    int start = 0;
    // Walks back to the bracket that encloses the ORDER BY, which stands one level lower. The
    // SELECT is looked for only behind it; at the outermost level the search starts at the first
    // token.
    for (int j = order - 1; j >= 0; --j)
        if (depth[j] < d) {
            start = j + 1;
            break;
        }
    int select = -1, from = -1, fromEnd = order;
    for (int j = start; j < order; ++j) {
        // Staying on the same depth keeps subqueries out. In "with x as (select a from t) select b
        // from x order by b" the first select is one level deeper and is passed over.
        if (!r.significant(j) || depth[j] != d)
            continue;
        if (r.word(j, u"union") || r.word(j, u"except") || r.word(j, u"intersect")) {
            s.unknown = true;
            return s;
        }
        if (select < 0 && r.word(j, u"select"))
            select = j;
        else if (select >= 0 && from < 0 && r.word(j, u"from"))
            from = j;
        else if (from >= 0 && fromEnd == order &&
                 (r.word(j, u"where") || r.word(j, u"group") || r.word(j, u"having") || r.word(j, u"window")))
            fromEnd = j;
    }
    // Happens for a window's OVER (ORDER BY x), whose brackets hold no SELECT. Its terms then
    // count as ones that may be NULL.
    if (select < 0) {
        s.unknown = true;
        return s;
    }
    // The results, up to FROM.
    int a = r.next(select);
    if (r.word(a, u"distinct") || r.word(a, u"all"))
        a = r.next(a);
    const int resultsEnd = from >= 0 ? from : fromEnd;
    while (a < resultsEnd) {
        int j = a, e = a;
        // Leaves j on the comma or the end, and e on the last significant token before it. Commas
        // inside calls stand deeper and do not end the result.
        for (; j < resultsEnd && !(depth[j] == d && r.punct(j, u",")); j = r.next(j))
            e = j;
        Select::Result res{a, e, {}};
        if (r.punct(e, u"*")) {
            s.star = true;
        } else if (e != a && isName(r, e) && r.word(r.prev(e), u"as")) {
            res.name = nameAt(r, e);
            res.to = r.prev(r.prev(e));
        } else if (e != a && isName(r, e) && !r.punct(r.prev(e), u".") &&
                   (operandEnds(r, r.prev(e)) || r.word(r.prev(e), u"end"))) {
            // An alias without AS: the token before it must end an operand, so in "count(*) n" the
            // name is n and the expression ends at the bracket. The test for a dot keeps t.x from
            // being read as an alias x.
            res.name = nameAt(r, e);
            res.to = r.prev(e);
        } else if (const auto ref = columnRef(r, a, e)) {
            // A plain column is known by its own name, so ORDER BY can find it among the results.
            res.name = ref->column;
        }
        s.results.push_back(res);
        a = r.next(j);
    }
    if (from < 0)
        return s;
    // What FROM reads: names and subqueries, joined by commas and JOINs.
    bool expect = true, left = false;
    // Alternates between expecting a source and waiting for the comma or JOIN that announces the
    // next one. The tokens of an ON condition are walked over without effect.
    for (int j = r.next(from); j < fromEnd; j = r.next(j)) {
        if (depth[j] != d)
            continue;
        if (expect) {
            Select::Source src;
            // LEFT and FULL are remembered until the source that follows them: in "a left join b"
            // only b is marked.
            src.mayBeNull = left;
            left = false;
            if (r.punct(j, u"(")) {
                src.named = false;
                j = r.closing(j);
            } else if (isName(r, j)) {
                src.relation = nameAt(r, j);
                while (r.punct(r.next(j), u".") && isName(r, r.next(r.next(j)))) {
                    j = r.next(r.next(j));
                    src.relation = nameAt(r, j);
                }
            } else {
                src.named = false;
            }
            const int k = r.next(j);
            // The word indexed is not in the keyword list, so it is tested by name below;
            // otherwise "t indexed by i" would give t the alias indexed.
            if (r.word(k, u"as") && isName(r, r.next(k))) {
                j = r.next(k);
                src.alias = nameAt(r, j);
            } else if (isName(r, k) && !r.word(k, u"indexed")) {
                j = k;
                src.alias = nameAt(r, j);
            }
            s.sources.push_back(src);
            expect = false;
            continue;
        }
        // left(x, 2) and right(x, 2) in a condition are functions, not joins.
        const bool called = r.punct(r.next(j), u"(");
        if (r.punct(j, u",")) {
            expect = true;
        } else if (r.word(j, u"join")) {
            expect = true;
        } else if ((r.word(j, u"left") || r.word(j, u"full")) && !called) {
            left = true;
        }
        // RIGHT and FULL can leave empty what was read before them, so the sources gathered so far
        // are marked. FULL also sets left above and so covers both sides.
        if ((r.word(j, u"right") || r.word(j, u"full")) && !called)
            for (Select::Source& src : s.sources)
                src.mayBeNull = true;
    }
    return s;
}

// Whether the column can never be NULL in the rows of `s`.
bool neverNull(const Select& s, const ColumnNulls& nulls, const ColumnRef& ref) {
    // False is the cautious answer throughout: it makes placeNulls write a clause that may not be
    // needed, while a wrong true would change the order of the rows. A qualifier is matched with
    // the alias where there is one, since an alias hides the table's name.
    const Select::Source* src = nullptr;
    if (!ref.qualifier.isEmpty()) {
        for (const Select::Source& x : s.sources)
            if (x.alias == ref.qualifier || (x.alias.isEmpty() && x.relation == ref.qualifier)) {
                src = &x;
                break;
            }
    } else {
        // A bare name must belong to exactly one known source. With none or several it is not
        // clear which column is meant. A row number is in no column list and is accepted only when
        // there is a single source.
        int found = 0;
        for (const Select::Source& x : s.sources)
            if (x.named && (nulls.has(x.relation, ref.column) || (isRowid(ref.column) && s.sources.size() == 1))) {
                src = &x;
                ++found;
            }
        if (found != 1)
            return false;
    }
    if (!src || !src->named || src->mayBeNull)
        return false;
    return isRowid(ref.column) || nulls.neverNull(src->relation, ref.column);
}

// Whether the ORDER BY term from `a` to `e` can never be NULL.
bool termNeverNull(const Rewrite& r, const Select& s, const ColumnNulls* nulls, int a, int e) {
    if (!nulls || s.unknown)
        return false;
    // ORDER BY 2 means the second result, counted from 1. Text that is no whole number, such as
    // 2.5, converts to 0 and is refused by the range check.
    if (a == e && r.kind(a) == T::Number) {
        const int n = r.text(a).toInt();
        if (s.star || n < 1 || n > int(s.results.size()))
            return false;
        const Select::Result& res = s.results[n - 1];
        const auto ref = columnRef(r, res.from, res.to);
        return ref && neverNull(s, *nulls, *ref);
    }
    const auto ref = columnRef(r, a, e);
    if (!ref)
        return false;
    // A name alone is a result's before it is a column's.
    if (ref->qualifier.isEmpty())
        for (const Select::Result& res : s.results)
            if (res.name == ref->column) {
                // With "select coalesce(a, 0) as b" an ORDER BY b means that expression, even if
                // the table has a column b of its own. The expression is no plain column, so the
                // answer is false.
                const auto inner = columnRef(r, res.from, res.to);
                return inner && neverNull(s, *nulls, *inner);
            }
    return neverNull(s, *nulls, *ref);
}

// The terms of a list of them (an ORDER BY's, an index's columns) from
// `first` on at depth `d`, up to its end: each term's first and last token,
// and the last before its ASC or DESC and COLLATE.
struct Term {
    // The indexes are those of significant tokens and the last ones are included, so a clause put
    // after them stands before trailing spaces and comments.
    int first, last, exprLast;
    // placed means the term already has a NULLS clause. Its direction and exprLast are then not
    // worked out, and both callers leave such a term alone.
    bool descending, placed;
};
std::vector<Term> termsOf(const Rewrite& r, const std::vector<int>& depth, int first, int d) {
    std::vector<Term> out;
    int a = first;
    while (a < r.size() && depth[a] >= d) {
        int j = a, last = a;
        bool placed = false;
        // A term ends at a comma of its own depth, at a semicolon, LIMIT or OFFSET there, or where
        // the enclosing bracket closes.
        for (; j < r.size(); j = r.next(j)) {
            if (depth[j] < d ||
                (depth[j] == d && (r.punct(j, u",") || r.punct(j, u";") || r.word(j, u"limit") || r.word(j, u"offset"))))
                break;
            placed = placed || (depth[j] == d && r.word(j, u"nulls"));
            last = j;
        }
        Term t{a, last, last, false, placed};
        // Peeled from the back: for "name collate nocase desc" exprLast moves from desc to nocase,
        // and then over collate to name.
        if (r.word(t.exprLast, u"desc") || r.word(t.exprLast, u"asc")) {
            t.descending = r.word(t.exprLast, u"desc");
            t.exprLast = r.prev(t.exprLast);
        }
        if (r.word(r.prev(t.exprLast), u"collate"))
            t.exprLast = r.prev(r.prev(t.exprLast));
        out.push_back(t);
        if (j >= r.size() || !r.punct(j, u",") || depth[j] != d)
            break;
        a = r.next(j);
    }
    return out;
}

// The file's engine holds NULL to be less than any value, so it comes first going up and last
// going down.
QString nullsClause(bool descending) {
    return descending ? u" nulls last"_s : u" nulls first"_s;
}

// Every ORDER BY term that may meet NULL is told to place it as the file does.
void placeNulls(Rewrite& r, const ColumnNulls* nulls) {
    // Works on the depths of the original tokens, which edits do not change. ORDER BY inside
    // subqueries and windows is reached by the same loop, each judged against the SELECT at its
    // own depth.
    const std::vector<int> depth = depthsOf(r);
    for (int i = 0; i < r.size(); ++i) {
        if (!r.word(i, u"order") || !r.word(r.next(i), u"by"))
            continue;
        const Select s = selectOf(r, depth, i);
        for (const Term& t : termsOf(r, depth, r.next(r.next(i)), depth[i]))
            if (!t.placed && !termNeverNull(r, s, nulls, t.first, t.exprLast))
                r.after(t.last, nullsClause(t.descending));
    }
}

} // namespace

// One pass looks at the original tokens and records edits by index; a step that looks ahead and
// uses up later tokens marks them edited, so they are not handled twice. What needs the whole
// statement comes after the pass, in a fixed order: NULLs, the printed text, the aggregates, and
// last the conflict clause. Without nulls every ORDER BY term lacking a NULLS clause gets one.
ServerStatement ToServerSql(QStringView sql, const ColumnNulls* nulls) {
    Rewrite r(sql);
    ServerStatement out;
    // The highest parameter number given so far, which at the end is the number of values the
    // statement takes.
    int params = 0;
    std::map<QString, int> names;
    int subqueries = 0;
    bool orIgnore = false;
    const int first = r.significant(0) ? 0 : r.next(0);
    if (const auto pragma = serverPragma(r, first))
        return *pragma;
    out.reads = r.word(first, u"select") || r.word(first, u"with") || r.word(first, u"values") ||
                (r.word(first, u"pragma") && !r.punct(r.next(r.next(first)), u"="));
    for (int i = 0; i < r.size(); ++i) {
        if (!r.significant(i) || r.edited(i))
            continue;
        switch (r.kind(i)) {
        case T::Param: {
            const QStringView t = r.text(i);
            if (t.size() > 1 && t[0] == u'?') {
                const int n = t.mid(1).toInt();
                // A numbered parameter keeps its number and raises the highest one, so a bare ?
                // after ?5 becomes $6.
                params = std::max(params, n);
                r.replace(i, u'$' + QString::number(n));
            } else if (t.size() > 1) {
                // A named parameter takes the next number at its first use.
                auto it = names.find(t.toString());
                // The same name gets the same number again: "a = :x and b = ? and c = :x" becomes
                // $1, $2, $1.
                if (it == names.end())
                    it = names.emplace(t.toString(), ++params).first;
                r.replace(i, u'$' + QString::number(it->second));
            } else {
                r.replace(i, u'$' + QString::number(++params));
            }
            break;
        }
        case T::Punct:
            if (r.text(i) == u"==") {
                r.replace(i, u"="_s);
            } else if (r.text(i) == u"+" && !operandEnds(r, r.prev(i))) {
                // The file's unary plus (a hint to its planner) is nothing here.
                r.drop(i);
            } else if (r.text(i) == u"(" && (r.word(r.prev(i), u"from") || r.word(r.prev(i), u"join")) &&
                       (r.word(r.next(i), u"select") || r.word(r.next(i), u"with"))) {
                // A subquery in FROM needs a name on the server.
                const int close = r.closing(i);
                const int after = r.next(close);
                // "from (select 1) where" gets qy_sub1 after its bracket, while "from (select 1)
                // t" already has a name. Counting up keeps several added names in one statement
                // apart.
                if (close < r.size() && !named(r, after))
                    r.after(close, u" as qy_sub"_s + QString::number(++subqueries));
            }
            break;
        case T::Number: {
            // A bare 0 or 1 where a condition stands is false or true.
            const int before = r.prev(i), after = r.next(i);
            const bool condition = r.word(before, u"where") || r.word(before, u"and") || r.word(before, u"or") ||
                                   r.word(before, u"not") || r.word(before, u"having") || r.word(before, u"when") ||
                                   r.word(before, u"on");
            // The token behind must end the condition too: in "where 1 = x" the 1 is followed by
            // an operator and stays a number.
            const bool alone = after >= r.size() || r.punct(after, u")") || r.punct(after, u";") ||
                               r.word(after, u"and") || r.word(after, u"or") || r.word(after, u"then") ||
                               r.word(after, u"group") || r.word(after, u"order") || r.word(after, u"limit") ||
                               r.word(after, u"union");
            // Or alone in brackets there: where (1).
            const int outer = r.prev(before);
            const bool bracketed = r.punct(before, u"(") && r.punct(after, u")") &&
                                   (r.word(outer, u"where") || r.word(outer, u"and") || r.word(outer, u"or") ||
                                    r.word(outer, u"not") || r.word(outer, u"having") || r.word(outer, u"when") ||
                                    r.word(outer, u"on"));
            if ((condition && alone) || bracketed) {
                if (r.text(i) == u"0" || r.text(i) == u"1")
                    r.replace(i, r.text(i) == u"0" ? u"false"_s : u"true"_s);
            }
            break;
        }
        case T::Word: {
            const int nx = r.next(i);
            if (r.word(i, u"like")) {
                // The file's LIKE ignores the case of ASCII letters, which the server's does not.
                // So name like '%' || ?1 || '%' becomes name ilike '%' || $1 || '%' collate "C"
                // escape ''. The additions go after the whole joined pattern, found by
                // joinedEnd().
                r.replace(i, u"ilike"_s);
                const int end = r.joinedEnd(nx);
                // The server folds the case of every letter by the database's
                // locale unless told otherwise; the file only that of ASCII.
                r.after(end, u" collate \"C\""_s);
                // The server takes a backslash in a pattern as an escape by default and the file
                // does not; an empty escape turns that off. A statement's own ESCAPE is kept.
                if (!r.word(r.next(end), u"escape"))
                    r.after(end, u" escape ''"_s);
            } else if (r.word(i, u"glob") && nx < r.size() && r.kind(nx) == T::Text) {
                // With a literal the pattern can be translated right here: x glob 'a*' becomes x ~
                // '^a.*$'.
                r.replace(i, u"~"_s);
                r.replace(nx, quoted(globToRegex(unquotedText(r.text(nx)))));
            } else if (r.word(i, u"is") && !r.word(r.prev(i), u"distinct")) {
                // The file's IS compares any two values, null or not.
                const bool negated = r.word(nx, u"not");
                const int what = negated ? r.next(nx) : nx;
                // IS with null, true, false, unknown or distinct from is written the same on the
                // server and stays as it is.
                if (!r.word(what, u"null") && !r.word(what, u"true") && !r.word(what, u"false") &&
                    !r.word(what, u"distinct") && !r.word(what, u"unknown")) {
                    // "a is not b" turns into "a is distinct from b" by replacing the not, and "a
                    // is b" into "a is not distinct from b" by replacing the is.
                    if (negated)
                        r.replace(nx, u"distinct from"_s);
                    else
                        r.replace(i, u"is not distinct from"_s);
                }
            } else if (r.punct(nx, u"(") &&
                       (r.word(i, u"ifnull") || r.word(i, u"instr") || r.word(i, u"round"))) {
                // The arguments stay where they are, since coalesce and strpos take them in the
                // same order. sqlite_round is no built-in of the server and must be defined there.
                // The bracket test above leaves columns with these names alone.
                r.replace(i, r.word(i, u"ifnull") ? u"coalesce"_s
                             : r.word(i, u"instr") ? u"strpos"_s
                                                   : u"sqlite_round"_s);
            } else if (r.punct(nx, u"(") && (r.word(i, u"max") || r.word(i, u"min"))) {
                // Two arguments or more: the file's scalar max and min.
                const int close = r.closing(nx);
                int depth = 0;
                bool several = false;
                // Only a comma directly inside the call counts: max(a, b) has one at depth 1 and
                // becomes greatest(a, b), while max(f(a, b)) has its comma at depth 2 and stays an
                // aggregate.
                for (int j = nx; j < close && !several; ++j) {
                    if (r.punct(j, u"("))
                        ++depth;
                    else if (r.punct(j, u")"))
                        --depth;
                    else if (depth == 1 && r.punct(j, u","))
                        several = true;
                }
                if (several)
                    r.replace(i, r.word(i, u"max") ? u"greatest"_s : u"least"_s);
            } else if (r.word(i, u"cast") && r.punct(nx, u"(")) {
                const int close = r.closing(nx);
                int as = -1, depth = 0;
                // The AS of a nested cast stands deeper and is not taken for this one's.
                for (int j = nx; j < close; ++j) {
                    if (r.punct(j, u"("))
                        ++depth;
                    else if (r.punct(j, u")"))
                        --depth;
                    else if (depth == 1 && r.word(j, u"as"))
                        as = j;
                }
                const int type = r.next(as);
                if (as > 0 && r.next(type) == close) {
                    if (r.word(type, u"integer") || r.word(type, u"int") || r.word(type, u"bigint")) {
                        r.replace(i, u"sqlite_int"_s);
                        // Drops from the first token after the expression up to the bracket, so
                        // cast(x as integer) becomes sqlite_int(x). The expression itself is not
                        // marked edited and is still translated as the pass reaches it. Like
                        // sqlite_round, sqlite_int must be defined on the server.
                        for (int j = r.prev(as) + 1; j < close; ++j)
                            r.drop(j);
                    } else if (r.word(type, u"real") || r.word(type, u"float") || r.word(type, u"double")) {
                        r.replace(type, u"double precision"_s);
                    }
                }
            } else if (r.word(i, u"collate") && r.word(nx, u"binary")) {
                // The file compares texts by their bytes.
                r.replace(nx, u"\"C\""_s);
            } else if (r.word(i, u"not") && r.word(nx, u"indexed")) {
                // The server has no index hints, so the words go, and with INDEXED BY the index's
                // name too.
                r.drop(i);
                r.drop(nx);
            } else if (r.word(i, u"indexed") && r.word(nx, u"by")) {
                r.drop(i);
                r.drop(nx);
                r.drop(r.next(nx));
            } else if (r.word(i, u"rowid") || r.word(i, u"_rowid_")) {
                r.replace(i, u"ctid"_s);
            } else if (r.word(i, u"cross") && r.word(nx, u"join")) {
                // The file's CROSS JOIN with ON is an inner join in a fixed order.
                int j = r.next(nx);
                // Looks past the joined table and its alias for a condition. In "a cross join b x
                // on x.i = a.i" the search goes from b over x to on, and dropping cross leaves a
                // plain join. Without a condition the words stay, as the server also knows a cross
                // join without one.
                j = r.operandEnd(j);
                j = r.next(j);
                if (named(r, j) && !r.word(j, u"on") && !r.word(j, u"using"))
                    j = r.next(r.word(j, u"as") ? r.next(j) : j);
                if (r.word(j, u"on") || r.word(j, u"using"))
                    r.drop(i);
            } else if (r.word(i, u"limit") && r.punct(nx, u"-") && r.kind(r.next(nx)) == T::Number) {
                // The file's negative limit: no limit.
                r.drop(nx);
                r.replace(r.next(nx), u"all"_s);
            } else if (r.word(i, u"insert") && r.word(nx, u"or") && r.word(r.next(nx), u"replace")) {
                // The row whose key the new one takes is replaced by it
                // (ServerLink names the key from the catalogue).
                const int into = r.next(r.next(nx));
                const int table = r.next(into);
                // Leaves a plain INSERT and hands the table and its listed columns to the caller:
                // "insert or replace into t (a, b)" gives the table t and the columns a and b.
                // Without a list the columns stay empty.
                r.drop(nx);
                r.drop(r.next(nx));
                out.replaceTable = r.text(table).toString().toLower();
                const int open = r.next(table);
                if (r.punct(open, u"(")) {
                    const int close = r.closing(open);
                    for (int j = r.next(open); j < close; j = r.next(j))
                        if (!r.punct(j, u","))
                            out.replaceColumns << r.text(j).toString().toLower();
                }
            } else if (r.word(i, u"insert") && r.word(nx, u"or") && r.word(r.next(nx), u"ignore")) {
                r.drop(nx);
                r.drop(r.next(nx));
                // The matching clause belongs at the end of the statement, so it is only noted
                // here and added once the text is complete.
                orIgnore = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Must follow the pass, so that a NULLS clause lands behind a collate or escape already added
    // to the same token.
    placeNulls(r, nulls);
    QString text = r.result();
    // Runs on the printed text, so the arguments it moves are already translated. A turn expands
    // one call; the loop ends when a turn finds none, or after sixteen.
    for (int turns = 0; turns < 16 && expandAggregates(text); ++turns) {
    }
    if (orIgnore) {
        // A semicolon left at the end would cut the added clause off from its statement.
        while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
            text.chop(1);
        text += u" on conflict do nothing"_s;
    }
    out.text = text.toUtf8();
    out.params = params;
    return out;
}

QStringList SplitStatements(QStringView script) {
    // Splitting on tokens rather than characters keeps semicolons in literals and comments from
    // ending a statement.
    const std::vector<Tok> t = lex(script);
    QStringList out;
    qsizetype start = 0;
    // A trigger's body holds statements of its own, ended by END.
    int depth = 0;
    bool trigger = false;
    auto wordIs = [&](const Tok& k, QStringView w) {
        return k.kind == T::Word && script.mid(k.at, k.len).compare(w, Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const Tok& k = t[i];
        if (wordIs(k, u"trigger"))
            trigger = true;
        // BEGIN is counted only once the word trigger was seen, so a transaction's own "begin;" is
        // still a statement by itself.
        if (trigger && wordIs(k, u"begin"))
            ++depth;
        else if (trigger && depth > 0 && wordIs(k, u"end"))
            --depth;
        if (k.kind == T::Punct && script.mid(k.at, k.len) == u";" && depth == 0) {
            const QString s = script.mid(start, k.at - start).trimmed().toString();
            if (!s.isEmpty() && !lex(s).empty())
                out << s;
            // The semicolon belongs to neither statement, and the next one starts out as no
            // trigger.
            start = k.at + 1;
            trigger = false;
        }
    }
    // The last statement may lack its semicolon.
    const QString rest = script.mid(start).trimmed().toString();
    if (!rest.isEmpty()) {
        bool any = false;
        for (const Tok& k : lex(rest))
            any = any || (k.kind != T::Space && k.kind != T::Comment);
        if (any)
            out << rest;
    }
    // Statements that are comments only are no statements.
    out.removeIf([](const QString& s) {
        for (const Tok& k : lex(s))
            if (k.kind != T::Space && k.kind != T::Comment)
                return false;
        return true;
    });
    return out;
}

// Anything other than CREATE, DROP or ALTER of the four kinds gives an object with an empty kind,
// which callers test for. Names come back in lower case and without quotes.
SchemaObject SchemaObjectOf(QStringView statement) {
    Rewrite r(statement);
    int i = r.significant(0) ? 0 : r.next(0);
    SchemaObject o;
    if (!r.word(i, u"create") && !r.word(i, u"drop") && !r.word(i, u"alter"))
        return o;
    const bool alter = r.word(i, u"alter");
    i = r.next(i);
    while (r.word(i, u"unique") || r.word(i, u"temp") || r.word(i, u"temporary"))
        i = r.next(i);
    for (QStringView kind : {u"table", u"index", u"view", u"trigger"})
        if (r.word(i, kind))
            o.kind = kind.toString();
    if (o.kind.isEmpty())
        return o;
    i = r.next(i);
    if (r.word(i, u"if")) {
        // Two steps on from "if" stands the name for "if exists t", but the word exists for "if
        // not exists t", which then needs one step more.
        i = r.next(r.next(i));
        if (r.word(i, u"exists"))
            i = r.next(i);
    }
    auto name = [&](int at) {
        QString n = r.text(at).toString();
        if (r.kind(at) == T::Ident)
            n = n.mid(1, n.size() - 2);
        return n.toLower();
    };
    o.name = name(i);
    if (alter)
        o.table = o.name;
    // The first ON after the name leads to the table. A statement without one, such as DROP INDEX,
    // leaves the table empty.
    if (o.kind == u"index" || o.kind == u"trigger")
        for (int j = r.next(i); j < r.size(); j = r.next(j))
            if (r.word(j, u"on")) {
                o.table = name(r.next(j));
                break;
            }
    if (o.kind == u"table")
        o.table = o.name;
    return o;
}

namespace {

// An index in the server's words: each column sorts NULL as the ORDER BY
// terms the index is to serve ask for it; a partial index's condition is an
// expression like any other.
QString serverIndex(QStringView statement, const QString& table, const ColumnNulls* nulls) {
    Rewrite r(statement);
    const std::vector<int> depth = depthsOf(r);
    int open = 0;
    // The first bracket opens the list of columns; a statement without one, such as DROP INDEX, is
    // returned unchanged.
    while (open < r.size() && !r.punct(open, u"("))
        ++open;
    if (open >= r.size())
        return statement.toString();
    for (const Term& t : termsOf(r, depth, r.next(open), depth[open] + 1)) {
        if (t.placed)
            continue;
        // A column that is an expression has no name. The empty one passed on makes
        // IndexNullsFirst assume that NULL may occur.
        const auto ref = columnRef(r, t.first, t.exprLast);
        // The server puts NULL first exactly when the column descends, so a clause is written only
        // where the wanted placing differs from that.
        if (IndexNullsFirst(nulls ? *nulls : ColumnNulls(), table, ref ? ref->column : QString(), t.descending) !=
            t.descending)
            r.after(t.last, nullsClause(t.descending));
    }
    for (int i = r.next(r.closing(open)); i < r.size(); i = r.next(i))
        if (r.word(i, u"where")) {
            // The position just behind WHERE. The text up to there is printed with its edits, and
            // the condition after it is translated as a fragment of its own.
            const qsizetype at = r.text(i).data() - statement.data() + r.text(i).size();
            return r.result(0, i + 1) + u' ' + QString::fromUtf8(ToServerSql(statement.mid(at)).text);
        }
    return r.result();
}

} // namespace

bool IndexNullsFirst(const ColumnNulls& nulls, const QString& table, const QString& column, bool descending) {
    // The server's own placing (NULL last going up, first going down) is
    // the file's reversed: kept only where no NULL can be met.
    const bool never = !column.isEmpty() && nulls.neverNull(table, column);
    // Where NULL may occur this gives true going up and false going down, as the file sorts. Where
    // it cannot, the two are swapped and match the server's default, so no clause is needed. ORDER
    // BY terms follow the same rule in placeNulls, which lets the index serve them.
    return descending == never;
}

void ColumnNulls::addTable(const QString& table, const QString& column, bool neverNull) {
    // A later call for the same column overwrites the earlier one. ofScript relies on this when a
    // key at the end of a table names columns already added as nullable.
    tables_[table.toLower()][column.toLower()] = neverNull;
    // The summary by column name is derived from the tables and is built anew by neverNull when
    // next needed.
    byName_.clear();
}

void ColumnNulls::addView(const QString& view, const QString& column) {
    views_[view.toLower()].insert(column.toLower());
}

// The names must already be in lower case, as nameAt gives them; they are compared as they come.
bool ColumnNulls::has(const QString& relation, const QString& column) const {
    const auto t = tables_.constFind(relation);
    if (t != tables_.cend())
        return t->contains(column);
    const auto v = views_.constFind(relation);
    return v != views_.cend() && v->contains(column);
}

bool ColumnNulls::neverNull(const QString& relation, const QString& column) const {
    const auto t = tables_.constFind(relation);
    if (t != tables_.cend())
        return t->value(column, false);
    // For a view only the names of its columns are known, so the answer is taken from the tables'
    // columns of the same name.
    if (!views_.value(relation).contains(column))
        return false;
    // A name counts as never NULL only if that holds in every table that has it: if id is NOT NULL
    // in one table and nullable in another, the answer for a view's id is false.
    if (byName_.isEmpty())
        for (auto table = tables_.cbegin(); table != tables_.cend(); ++table)
            for (auto c = table->cbegin(); c != table->cend(); ++c)
                byName_[c.key()] = byName_.value(c.key(), true) && c.value();
    return byName_.value(column, false);
}

ColumnNulls ColumnNulls::ofScript(QStringView script) {
    ColumnNulls out;
    // NOT NULL or PRIMARY KEY among the tokens from `a` up to `b`.
    const auto never = [](const Rewrite& r, int a, int b) {
        for (int j = a; j < b; j = r.next(j))
            if ((r.word(j, u"not") && r.word(r.next(j), u"null")) ||
                (r.word(j, u"primary") && r.word(r.next(j), u"key")))
                return true;
        return false;
    };
    for (const QString& statement : SplitStatements(script)) {
        const SchemaObject o = SchemaObjectOf(statement);
        if (o.kind != u"table"_s)
            continue;
        const Rewrite r(statement);
        const int first = r.significant(0) ? 0 : r.next(0);
        if (r.word(first, u"alter")) {
            // Finds the name in ADD or ADD COLUMN. An ALTER that adds nothing runs to the end and
            // records nothing.
            int i = first;
            while (i < r.size() && !r.word(i, u"add"))
                i = r.next(i);
            i = r.next(i);
            if (r.word(i, u"column"))
                i = r.next(i);
            if (i < r.size())
                out.addTable(o.name, nameAt(r, i), never(r, i, r.size()));
            continue;
        }
        if (!r.word(first, u"create"))
            continue;
        int open = first;
        while (open < r.size() && !r.punct(open, u"("))
            open = r.next(open);
        const int close = r.closing(open);
        // Each turn takes one entry of the list, a column or a constraint, from a up to the comma
        // at j. Commas inside brackets, as in decimal(10, 2), do not end it.
        for (int a = r.next(open); a < close;) {
            int j = a, depth = 0;
            for (; j < close; j = r.next(j)) {
                if (r.punct(j, u"("))
                    ++depth;
                else if (r.punct(j, u")"))
                    --depth;
                else if (depth == 0 && r.punct(j, u","))
                    break;
            }
            if (r.word(a, u"primary") || r.word(a, u"constraint")) {
                // A table's key of several columns.
                int k = a;
                while (k < j && !r.punct(k, u"("))
                    k = r.next(k);
                // For "primary key (a, b)" both a and b are set to never NULL, over what their own
                // entries said. Commas are passed over because they are no names.
                if (never(r, a, j))
                    for (k = r.next(k); k < j && !r.punct(k, u")"); k = r.next(k))
                        if (isName(r, k))
                            out.addTable(o.name, nameAt(r, k), true);
            } else if (!r.word(a, u"unique") && !r.word(a, u"check") && !r.word(a, u"foreign")) {
                out.addTable(o.name, nameAt(r, a), never(r, a, j));
            }
            a = r.next(j);
        }
    }
    return out;
}

// A trigger gives an empty text here because it needs a function too, which ServerTrigger writes.
// Indexes and views go their own ways, and the loop at the end only changes column types, leaving
// defaults and constraints as they are.
QString ToServerSchema(QStringView statement, const ColumnNulls* nulls) {
    const SchemaObject o = SchemaObjectOf(statement);
    if (o.kind == u"trigger")
        return {};
    if (o.kind == u"index")
        return serverIndex(statement, o.table, nulls);
    Rewrite r(statement);
    // A table's columns stand in its brackets; one added stands after ADD COLUMN.
    const bool table = o.kind == u"table" && r.word(r.significant(0) ? 0 : r.next(0), u"create");
    if (o.kind == u"view")
        return QString::fromUtf8(ToServerSql(statement).text);
    int depth = 0;
    for (int i = 0; i < r.size(); ++i) {
        if (!r.significant(i))
            continue;
        // Looks at the original tokens, so the brackets of a dropped length are still counted and
        // the depth stays balanced.
        if (r.punct(i, u"(")) {
            ++depth;
            continue;
        }
        if (r.punct(i, u")")) {
            --depth;
            continue;
        }
        // A column's type: in a table's list of columns, or after ADD COLUMN name.
        const bool columnType = r.kind(i) == T::Word && ((table && depth == 1) || (!table && depth == 0)) &&
                                (r.kind(r.prev(i)) == T::Word || r.kind(r.prev(i)) == T::Ident) &&
                                (r.punct(r.prev(r.prev(i)), u"(") || r.punct(r.prev(r.prev(i)), u",") ||
                                 r.word(r.prev(r.prev(i)), u"column"));
        // A type is the word after a column's name, and the name must follow a bracket, a comma or
        // COLUMN. In "(text text, n int)" the first text is therefore a name and the second a
        // type.
        if (columnType) {
            if (r.word(i, u"integer") || r.word(i, u"int")) {
                const int nx = r.next(i);
                if (r.word(nx, u"primary") && r.word(r.next(nx), u"key")) {
                    // The row's number is taken as the file takes it (ServerKeyKeeper).
                    r.replace(i, u"bigint"_s);
                    // AUTOINCREMENT is no word of the server; the trigger from ServerKeyKeeper
                    // does its work.
                    const int after = r.next(r.next(nx));
                    if (r.word(after, u"autoincrement"))
                        r.drop(after);
                } else {
                    r.replace(i, u"bigint"_s);
                }
            } else if (r.word(i, u"real") || r.word(i, u"float") || r.word(i, u"double")) {
                r.replace(i, u"double precision"_s);
            } else if (r.word(i, u"text") || r.word(i, u"varchar") || r.word(i, u"char")) {
                // The collation makes texts compare by their bytes, as they do in the file by
                // default.
                r.replace(i, u"text collate \"C\""_s);
                // A length the file never kept is not kept here either.
                if (r.punct(r.next(i), u"(")) {
                    const int close = r.closing(r.next(i));
                    for (int j = r.next(i); j <= close; ++j)
                        r.drop(j);
                }
            } else if (r.word(i, u"blob")) {
                r.replace(i, u"bytea"_s);
            }
        }
    }
    return r.result();
}

// Makes up for what "integer primary key" does by itself in the file: a row inserted without a key
// gets one. The list is empty for a table without such a column, holds one statement with
// AUTOINCREMENT and two without.
QStringList ServerKeyKeeper(QStringView createTable) {
    const SchemaObject o = SchemaObjectOf(createTable);
    if (o.kind != u"table")
        return {};
    Rewrite r(createTable);
    int depth = 0;
    for (int i = 0; i < r.size(); ++i) {
        if (r.punct(i, u"("))
            ++depth;
        else if (r.punct(i, u")"))
            --depth;
        if (depth != 1 || !(r.word(i, u"integer") || r.word(i, u"int")) || !r.word(r.next(i), u"primary") ||
            !r.word(r.next(r.next(i)), u"key"))
            continue;
        const QString column = r.text(r.prev(i)).toString().toLower();
        const QString t = o.name;
        // The shared function qy_autoincrement must already exist on the server when this
        // statement runs.
        if (r.word(r.next(r.next(r.next(i))), u"autoincrement"))
            return {u"create trigger qy_seq_%1 before insert on %1 for each row execute function qy_autoincrement()"_s
                        .arg(t)};
        // A missing key becomes the highest one plus 1: after 1, 2 and 7 comes 8, and in an empty
        // table 1. A key that was given is kept. The function comes before the trigger because the
        // trigger refers to it.
        return {u"create function qy_id_%1() returns trigger language plpgsql as $$ begin if new.%2 is null then "
                u"select coalesce(max(%2), 0) + 1 into new.%2 from %1; end if; return new; end $$"_s.arg(t, column),
                u"create trigger qy_id_%1 before insert on %1 for each row execute function qy_id_%1()"_s.arg(t)};
    }
    return {};
}

QStringList ServerSchemaStatements(QStringView fileSchema, QStringView serverOwn) {
    // The whole script is read before anything is translated, because an index needs to know which
    // columns of its table can be NULL.
    const ColumnNulls nulls = ColumnNulls::ofScript(fileSchema);
    QStringList out;
    for (const QString& statement : SplitStatements(fileSchema)) {
        const SchemaObject o = SchemaObjectOf(statement);
        if (o.kind == u"trigger")
            continue;
        // A view the server's own script creates is left to that script. It is found by its text,
        // so it has to be written there as "create view name" with single spaces and a space after
        // the name.
        if (o.kind == u"view" && serverOwn.contains(u"create view "_s + o.name + u' ', Qt::CaseInsensitive))
            continue;
        out << ToServerSchema(statement, &nulls);
    }
    return out;
}

// The triggers made here stand on the tables, so the statements from ServerSchemaStatements have
// to run first.
QStringList ServerKeyKeepers(QStringView fileSchema) {
    QStringList out;
    for (const QString& statement : SplitStatements(fileSchema))
        out << ServerKeyKeeper(statement);
    return out;
}

// The server keeps a trigger's body in a function, so one statement becomes two: a function
// qy_t_name and a trigger that calls it. The head is read word by word with i moving along it, so
// the parts below must be taken in this order.
QString ServerTrigger(QStringView createTrigger) {
    const Rewrite r(createTrigger);
    const SchemaObject o = SchemaObjectOf(createTrigger);
    int i = r.significant(0) ? 0 : r.next(0);
    // create [temp] trigger [if not exists] name
    while (i < r.size() && !r.word(i, u"trigger"))
        i = r.next(i);
    i = r.next(i);
    if (r.word(i, u"if"))
        i = r.next(r.next(r.next(i)));
    const QString name = o.name;
    i = r.next(i);
    // The file treats a trigger without a timing as BEFORE.
    QString timing = u"before"_s;
    if (r.word(i, u"before") || r.word(i, u"after")) {
        timing = r.text(i).toString().toLower();
        i = r.next(i);
    } else if (r.word(i, u"instead")) {
        timing = u"instead of"_s;
        i = r.next(r.next(i));
    }
    // The event, up to ON.
    QString event;
    // Joins the words with spaces but none around commas: "update of a, b on t" gives "update of
    // a,b".
    for (; i < r.size() && !r.word(i, u"on"); i = r.next(i))
        event += r.text(i).toString().toLower() + (r.punct(r.next(i), u",") || r.punct(i, u",") ? QString() : u" "_s);
    event = event.trimmed();
    i = r.next(i);
    const QString table = r.text(i).toString();
    i = r.next(i);
    if (r.word(i, u"for"))
        i = r.next(r.next(r.next(i)));
    QString when;
    if (r.word(i, u"when")) {
        const int from = r.next(i);
        int to = from;
        while (to < r.size() && !r.word(to, u"begin"))
            to = r.next(to);
        const qsizetype a = r.text(from).data() - createTrigger.data();
        const qsizetype b = r.text(to).data() - createTrigger.data();
        // A condition alone is no statement, so it is translated behind "select ", and those seven
        // characters are cut off again.
        when = QString::fromUtf8(ToServerSql(u"select "_s + createTrigger.mid(a, b - a).toString()).text).mid(7);
        i = to;
    }
    // The body, between BEGIN and the last END.
    const qsizetype bodyFrom = r.text(i).data() - createTrigger.data() + 5;
    qsizetype bodyTo = createTrigger.size();
    // Searching from the back finds the END of the trigger itself rather than one inside the body.
    for (int j = r.size() - 1; j > i; --j)
        if (r.word(j, u"end")) {
            bodyTo = r.text(j).data() - createTrigger.data();
            break;
        }
    QString body;
    static const QRegularExpression raise(
        u"^\\s*select\\s+raise\\s*\\(\\s*(abort|fail|rollback|ignore)\\s*(?:,\\s*('(?:[^']|'')*'))?\\s*\\)\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SplitStatements(createTrigger.mid(bodyFrom, bodyTo - bodyFrom))) {
        const auto m = raise.match(statement);
        if (m.hasMatch()) {
            // RAISE(IGNORE) skips the row, which a row trigger does by returning null. The other
            // forms become an exception; their message is passed as a value for '%', so a percent
            // sign in it is not read as a place to fill.
            if (m.captured(1).compare(u"ignore"_s, Qt::CaseInsensitive) == 0)
                body += u"return null;\n"_s;
            else
                body += u"raise exception '%', "_s + m.captured(2) + u";\n"_s;
            continue;
        }
        QString translated = QString::fromUtf8(ToServerSql(statement).text);
        // A function body may not throw away the rows of a plain SELECT; PERFORM does that. The 6
        // is the length of select.
        if (translated.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive))
            translated = u"perform"_s + translated.trimmed().mid(6);
        body += translated + u";\n"_s;
    }
    // The condition wraps the body and not the return, so a row that does not meet it still goes
    // through.
    if (!when.isEmpty())
        body = u"if "_s + when + u" then\n"_s + body + u"end if;\n"_s;
    // The returned row decides whether the operation goes on. Before a delete new is null and
    // returning it would cancel the delete, so old is given back; after the event the value is
    // ignored.
    const QString back = timing == u"after"_s              ? u"null"_s
                         : event.startsWith(u"delete"_s) ? u"old"_s
                                                          : u"new"_s;
    const QString function = u"qy_t_"_s + name;
    // The dollar quotes let the body hold single quotes as they are. The texts are filled in by
    // one arg() call, so a percent sign with a digit inside the body is left alone.
    return u"create or replace function %1() returns trigger language plpgsql as $qy$\nbegin\n%2return %3;\nend $qy$;\n"
           u"create trigger %4 %5 %6 on %7 for each row execute function %1()"_s.arg(function, body, back, name, timing,
                                                                                     event, table);
}
