// The installer check on Windows: the file's Authenticode signature, checked
// by the system, and the name of the certificate that signed it.
#include "InstallerVerifier.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("InstallerVerifier", source);
}

// The simple display name of the certificate that signed the file whose
// verification state is open in `data`; empty when there is none.
QString signerName(const WINTRUST_DATA &data)
{
    // The state kept open by WTD_STATEACTION_VERIFY leads to the provider data, then its first
    // signer, then that signer's first certificate, the one that signed the file. Any missing link
    // gives an empty name.
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR *signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT *certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!certificate || !certificate->pCert)
        return QString();
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(sizeof(name) / sizeof(name[0])));
    // CertGetNameStringW counts the terminating null, so a length of 1 means an empty name; the
    // null is dropped from the text.
    return length > 1 ? QString::fromWCharArray(name, int(length - 1)) : QString();
}

} // namespace

QString InstallerVerifier::trustSettingKey()
{
    return QStringLiteral("InstallerPublisher");
}

QString SystemInstallerVerifier::signatureSuffix() const
{
    return QString();
}

InstallerVerifier::Result SystemInstallerVerifier::verify(const QString &installerPath,
                                                          const QString &signaturePath,
                                                          const QString &trustedSigner) const
{
    // The signature is inside the installer.
    Q_UNUSED(signaturePath)
    Result result;
    const QString publisher = trustedSigner.trimmed();
    if (publisher.isEmpty()) {
        result.reason = text("No publisher for installers is configured "
                             "(setting InstallerPublisher in Settings.ini).");
        return result;
    }

    // WinVerifyTrust reads the path through a pointer, so this wide string must outlive both calls
    // below.
    const std::wstring path = QDir::toNativeSeparators(installerPath).toStdWString();
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for every certificate of the chain, and WTD_UI_NONE keeps the system
    // from showing any dialog to the user.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    // VERIFY keeps the verification state open so the signer can be read from it; the second call,
    // with WTD_STATEACTION_CLOSE, must release that state.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);

    const LONG status = WinVerifyTrust(noWindow, &action, &data);
    // The signer is read before the state is closed, because afterwards hWVTStateData no longer
    // leads to it.
    const QString signer = status == ERROR_SUCCESS ? signerName(data) : QString();
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &data);

    if (status != ERROR_SUCCESS) {
        result.reason = text("The installer carries no valid code signature.");
        return result;
    }
    // The comparison is exact and case-sensitive against the trimmed setting, so a certificate
    // name that differs only in case or inner spacing is refused.
    if (signer != publisher) {
        result.reason =
            text("The installer is signed by \"%1\", not by the expected publisher.").arg(signer);
        return result;
    }
    result.trusted = true;
    return result;
}
