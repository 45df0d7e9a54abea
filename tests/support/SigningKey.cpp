/*
 * Makes an Ed25519 key pair in a temporary folder by running the openssl command, keeps the base64
 * of the DER public key, and signs files with the private key through further openssl runs.
 * publicText stays empty if either construction step fails, which is what isValid reports.
 * signatureOf writes the content to a fixed file in the same folder and signs it there.
 */
#include "SigningKey.h"

#include <QFile>
#include <QProcess>

namespace {

bool openssl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // Success needs the run to end within 30 seconds with exit code 0; a program that cannot start
    // makes waitForFinished return false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// dir is declared before privateKey, so the temporary folder exists before its path is asked for
// here.
SigningKey::SigningKey() : privateKey(dir.filePath(QStringLiteral("key.pem")))
{
    const QString publicDer = dir.filePath(QStringLiteral("public.der"));
    // The public key is derived from the private key file just written, so the second run only
    // makes sense after the first succeeds.
    if (!openssl({"genpkey", "-algorithm", "ed25519", "-out", privateKey}) ||
        !openssl({"pkey", "-in", privateKey, "-pubout", "-outform", "DER", "-out", publicDer}))
        return;
    QFile der(publicDer);
    if (der.open(QIODevice::ReadOnly))
        publicText = QString::fromLatin1(der.readAll().toBase64());
}

bool SigningKey::sign(const QString &file, const QString &signature) const
{
    // -rawin passes the file's bytes unhashed, as pkeyutl needs for Ed25519 signing.
    return openssl(
        {"pkeyutl", "-sign", "-inkey", privateKey, "-rawin", "-in", file, "-out", signature});
}

QByteArray SigningKey::signatureOf(const QByteArray &content) const
{
    const QString file = dir.filePath(QStringLiteral("content.bin"));
    const QString signature = dir.filePath(QStringLiteral("content.sig"));
    QFile out(file);
    // A short write counts as failure and gives empty bytes.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return QByteArray();
    out.close();
    // Clearing the earlier output means the file read below can only come from this signing.
    QFile::remove(signature);
    if (!sign(file, signature))
        return QByteArray();
    QFile in(signature);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
