/*
 * The one system verifier, made on first use and kept afterwards.
 */
#include "InstallerVerifier.h"

InstallerVerifier &InstallerVerifier::system()
{
    static SystemInstallerVerifier verifier;
    return verifier;
}
