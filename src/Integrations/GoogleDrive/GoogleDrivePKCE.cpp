/*
 * Makes the strings of one sign-in attempt: a random verifier, the challenge hashed from its text,
 * and a separate state value. Only the verifier draws on the RandomSource passed in; the state
 * takes its randomness from QUuid.
 */
#include "GoogleDrivePKCE.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>
#include <QUuid>

#include <cstring>

namespace GoogleDrivePKCE {

namespace {

constexpr qsizetype verifierBytes = 32;

QString base64Url(const QByteArray &bytes)
{
    // 32 bytes encode to 44 characters ending in one "="; without the padding 43 remain.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

bool systemRandomBytes(QByteArray &buffer)
{
    // Whole 32-bit words: fillRange takes no byte count.
    QList<quint32> words((buffer.size() + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Copies the buffer's own size, so spare bytes of the last word are dropped: 5 bytes take 2
    // words, and 3 of their 8 bytes go unused.
    std::memcpy(buffer.data(), words.constData(), static_cast<size_t>(buffer.size()));
    return true;
}

Result<QString, GoogleDriveOAuthError> verifier(const RandomSource &random)
{
    QByteArray bytes(verifierBytes, '\0');
    // The source gets the array by reference and could resize it, hence the second size check.
    if (!random(bytes) || bytes.size() != verifierBytes)
        return GoogleDriveOAuthError::authorizationFailed(QStringLiteral("Quillstead could not create a secure OAuth verifier."));
    return base64Url(bytes);
}

QString challenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString state()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(QLatin1Char('-'));
}

} // namespace GoogleDrivePKCE
