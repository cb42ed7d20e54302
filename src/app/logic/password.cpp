#include "app/logic/password.h"

#include "app/logic/dm.h"
#include "kit/text/blanks.h"
#include "kit/text/gbk.h"

#include <cryptopp/cast.h>
#include <cryptopp/sha.h>

#include <QByteArray>

#include <array>
#include <cstring>

namespace {

// Key and start register are set up afresh for every string, so one
// password always gives the same text.
class Cfb8 {
public:
    explicit Cfb8(const QString& key) {
        QByteArray k = toGbk(key);
        std::array<CryptoPP::byte, CryptoPP::SHA1::DIGESTSIZE> digest{};
        CryptoPP::SHA1().CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(k.constData()),
                                          static_cast<size_t>(k.size()));
        cipher_.SetKey(digest.data(), 16);
        std::array<CryptoPP::byte, 8> zero{};
        cipher_.ProcessBlock(zero.data(), reg_.data());
    }

    QByteArray run(const QByteArray& in, bool encrypt) {
        QByteArray out(in.size(), '\0');
        std::array<CryptoPP::byte, 8> block{};
        for (qsizetype i = 0; i < in.size(); ++i) {
            cipher_.ProcessBlock(reg_.data(), block.data());
            auto inByte = static_cast<CryptoPP::byte>(in[i]);
            auto outByte = static_cast<CryptoPP::byte>(inByte ^ block[0]);
            out[i] = static_cast<char>(outByte);
            CryptoPP::byte cipherByte = encrypt ? outByte : inByte;
            std::memmove(reg_.data(), reg_.data() + 1, 7);
            reg_[7] = cipherByte;
        }
        return out;
    }

private:
    CryptoPP::CAST128::Encryption cipher_;
    std::array<CryptoPP::byte, 8> reg_{};
};

} // namespace

QString EncodePassword(const QString& password, const QString& key) {
    QByteArray cipher = Cfb8(key).run(toGbk(password), true);
    return QString::fromLatin1(cipher.toBase64());
}

QString DecodePassword(const QString& stored, const QString& key) {
    QByteArray cipher = QByteArray::fromBase64(stored.toLatin1());
    return fromGbk(Cfb8(key).run(cipher, false));
}

bool PasswordMatches(const QString& typed, const QString& stored, const QString& key) {
    // The typed text as the code page keeps it: a character the code page
    // lacks is stored as "?", and the password it was set with must still
    // open, or its operator could never sign in again.
    return fromGbk(toGbk(TrimBlanks(typed))) == DecodePassword(stored, key);
}

QString EncodePassword(const QString& password) {
    return EncodePassword(password, PasswordKey);
}

QString DecodePassword(const QString& stored) {
    return DecodePassword(stored, PasswordKey);
}
