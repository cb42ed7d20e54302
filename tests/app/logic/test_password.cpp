#include "app/logic/password.h"
#include "kit/text/gbk.h"

#include <cryptopp/cast.h>
#include <cryptopp/filters.h>
#include <cryptopp/algparam.h>
#include <cryptopp/argnames.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Key = u"41375962"_s;

// The same cipher through Crypto++'s own CFB mode with one-byte feedback,
// as an independent reference.
QString reference(const QString& password, const QString& key) {
    QByteArray k = toGbk(key);
    CryptoPP::byte digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(k.constData()), k.size());
    CryptoPP::CAST128::Encryption ecb(digest, 16);
    CryptoPP::byte zero[8] = {}, iv[8];
    ecb.ProcessBlock(zero, iv);
    CryptoPP::CFB_Mode<CryptoPP::CAST128>::Encryption cfb;
    cfb.SetKey(digest, 16, CryptoPP::MakeParameters(CryptoPP::Name::IV(), CryptoPP::ConstByteArrayParameter(static_cast<const CryptoPP::byte*>(iv), size_t{8}))(CryptoPP::Name::FeedbackSize(), 1));
    QByteArray plain = toGbk(password);
    std::string out;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(plain.constData()), plain.size(), true,
                           new CryptoPP::StreamTransformationFilter(cfb, new CryptoPP::StringSink(out)));
    return QString::fromLatin1(QByteArray(out.data(), static_cast<qsizetype>(out.size())).toBase64());
}

TEST(Password, EncodesAsTheReferenceCipher) {
    struct Case {
        QString password;
        int length;
    } cases[] = {
        {QString(), 0},     {u"888"_s, 4},       {u"1234"_s, 8},   {u"店长密码"_s, 12},
        {u" pass "_s, 8},   {u"a"_s, 4},         {u"long password with blanks 0123456789"_s, 48},
    };
    for (const auto& c : cases) {
        QString enc = EncodePassword(c.password, Key);
        EXPECT_EQ(enc, reference(c.password, Key)) << c.password.toStdString();
        EXPECT_EQ(enc.size(), c.length) << c.password.toStdString();
        EXPECT_EQ(DecodePassword(enc, Key), c.password);
    }
    EXPECT_TRUE(EncodePassword(u"1234"_s, Key).endsWith(u"=="_s));
    // The register is reset per string: the same password, the same text.
    EXPECT_EQ(EncodePassword(u"888"_s, Key), EncodePassword(u"888"_s, Key));
    EXPECT_NE(EncodePassword(u"888"_s, Key), EncodePassword(u"888"_s, u"other"_s));
}

TEST(Password, CheckTrimsTheTypedText) {
    const QString stored = EncodePassword(u"888"_s, Key);
    EXPECT_TRUE(PasswordMatches(u"888"_s, stored, Key));
    EXPECT_TRUE(PasswordMatches(u"  888\t"_s, stored, Key));
    EXPECT_FALSE(PasswordMatches(u"8888"_s, stored, Key));
    // An empty password is stored empty and matches blanks.
    EXPECT_EQ(EncodePassword(QString(), Key), QString());
    EXPECT_TRUE(PasswordMatches(u"   "_s, QString(), Key));
    // A password stored with blanks can never match a trimmed check.
    EXPECT_FALSE(PasswordMatches(u" ab "_s, EncodePassword(u" ab "_s, Key), Key));
    // Characters the code page lacks are stored as "?": the password they
    // were set with still opens, another does not.
    for (const QString& odd : {u"Straße"_s, u"a\U0001F600b"_s}) {
        SCOPED_TRACE(odd.toStdString());
        EXPECT_TRUE(PasswordMatches(odd, EncodePassword(odd, Key), Key));
        EXPECT_FALSE(PasswordMatches(u"Strasse"_s, EncodePassword(odd, Key), Key));
    }
}

} // namespace
