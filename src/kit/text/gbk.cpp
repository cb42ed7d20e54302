/*
 * Converts between QString and code page bytes through iconv, with UTF-8 as the step between. Both
 * directions use one wrapper that stops at a sequence it cannot take and leaves the input pointer
 * there. Encoding feeds it one character at a time; decoding feeds it the whole buffer and resumes
 * behind each byte it had to replace.
 */
#include "kit/text/gbk.h"

#include <QHash>

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace {

// Owns one iconv descriptor; a copy would close it twice.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much as it can; returns false at a sequence it cannot take.
    bool convert(const char*& in, size_t& inLeft, QByteArray& out) {
        char buf[256];
        while (inLeft > 0) {
            char* outp = buf;
            size_t outLeft = sizeof buf;
            size_t r = iconv(cd_, const_cast<char**>(&in), &inLeft, &outp, &outLeft);
            // Appended before the error test, so what was converted ahead of a bad sequence is
            // kept. E2BIG only means `buf` is full, and the next turn goes on from the advanced
            // `in`.
            out.append(buf, static_cast<qsizetype>(outp - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray toGbk(QStringView text) {
    Iconv cv("GBK", "UTF-8");
    QByteArray out;
    // One character at a time so an unconvertible one becomes a single '?'.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole; split, its halves would be converted as two characters.
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QByteArray utf8 = text.mid(i, len).toUtf8();
        const char* in = utf8.constData();
        size_t left = static_cast<size_t>(utf8.size());
        QByteArray piece;
        if (cv.convert(in, left, piece) && !piece.isEmpty())
            out += piece;
        else
            out += '?';
        i += len;
    }
    return out;
}

QString fromGbk(const QByteArray& bytes) {
    return FromCodePage(bytes, 936);
}

QString FromCodePage(const QByteArray& bytes, int codePage) {
    // Each code page's name for iconv, found once.
    thread_local QHash<int, QByteArray> names;
    auto it = names.find(codePage);
    if (it == names.end()) {
        QByteArray name = codePage == 936     ? QByteArray("GBK")
                          : codePage == 1200  ? QByteArray("UTF-16LE")
                          : codePage == 32768 ? QByteArray("MACINTOSH")
                          : codePage == 32769 ? QByteArray("CP1252")
                                              : "CP" + QByteArray::number(codePage);
        // Opened only to learn whether iconv knows the name. The GBK fallback is stored too, so an
        // unknown page is probed once per thread.
        if (iconv_t probe = iconv_open("UTF-8", name.constData()); probe != reinterpret_cast<iconv_t>(-1))
            iconv_close(probe);
        else
            name = "GBK";
        it = names.insert(codePage, name);
    }
    Iconv cv("UTF-8", it->constData());
    QByteArray out;
    const char* in = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        if (!cv.convert(in, left, out)) {
            out += "\xEF\xBF\xBD";
            // Stepping over one byte lets the loop end and picks up valid text right behind the
            // bad byte.
            ++in;
            --left;
        }
    }
    return QString::fromUtf8(out);
}
