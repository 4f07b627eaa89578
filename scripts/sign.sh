#!/usr/bin/env bash
# Code signing of the Windows builds (SHA-256 Authenticode with osslsigncode).
#
#   sign.sh init DIR        makes DIR/subject.txt: the signer's subject name (in GBK), as the
#                           updaters' trust check reads it ("Publisher" in the packed Edition.ini)
#   sign.sh sign DIR FILE   signs FILE in place
#
# The certificate is a build input: LUMORA_SIGN_PFX names a PFX file and LUMORA_SIGN_PASSWORD holds
# its password. The password is handed to openssl and osslsigncode through a pipe, never on a
# command line, and is never printed. Without LUMORA_SIGN_PFX a throw-away test certificate is made
# once in DIR ("Lumora Test Build", valid 30 days) and used instead.
#
# LUMORA_SIGN_TIMESTAMP_URL names an RFC 3161 timestamp authority (several, blank-separated, are
# tried in turn); each signature then carries its countersignature, so it stays valid after the
# certificate expires. A release build should set it; without it (an offline or test build) the
# signature has no timestamp. When it is set and no authority answers, signing fails rather than
# producing a release that breaks with the certificate.
set -euo pipefail
cmd=$1
dir=$2
mkdir -p "$dir"
test_subject="Lumora Test Build"

pfx=${LUMORA_SIGN_PFX:-}
if [ -n "$pfx" ] && [ ! -f "$pfx" ]; then
  echo "sign: LUMORA_SIGN_PFX names no file: $pfx" >&2
  exit 1
fi

password() { printf '%s' "${LUMORA_SIGN_PASSWORD:-}"; }

# The name Windows shows for the signer: the certificate's common name, else its organisation.
subject_of_pem() {
  local lines cn o
  lines=$(openssl x509 -noout -subject -nameopt multiline,utf8,-esc_msb)
  cn=$(sed -n 's/^ *commonName *= //p' <<<"$lines" | head -1)
  o=$(sed -n 's/^ *organizationName *= //p' <<<"$lines" | head -1)
  printf '%s' "${cn:-$o}"
}

make_test_certificate() {
  [ -s "$dir/test.crt" ] && [ -s "$dir/test.key" ] && openssl x509 -checkend 86400 -noout -in "$dir/test.crt" >/dev/null && return
  (umask 077
   openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$test_subject" \
     -keyout "$dir/test.key" -out "$dir/test.crt" \
     -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" >/dev/null 2>&1)
}

case "$cmd" in
  init)
    if [ -n "$pfx" ]; then
      subject=$(openssl pkcs12 -in "$pfx" -nokeys -clcerts -passin fd:3 3< <(password) 2>/dev/null | subject_of_pem)
      [ -n "$subject" ] || { echo "sign: cannot read the certificate in LUMORA_SIGN_PFX (wrong password?)" >&2; exit 1; }
    else
      make_test_certificate
      subject=$(subject_of_pem <"$dir/test.crt")
    fi
    # In the ANSI code page of the suite's settings files (GBK), as the updaters read Edition.ini.
    # Rewritten only when it changes, so that what depends on it is not rebuilt every time.
    ansi=$(printf '%s' "$subject" | iconv -f UTF-8 -t GBK) || { echo "sign: the signer's name has no GBK form" >&2; exit 1; }
    if [ "$(cat "$dir/subject.txt" 2>/dev/null)" != "$ansi" ]; then printf '%s' "$ansi" >"$dir/subject.txt"; fi
    ;;
  sign)
    file=$3
    tmp="$file.signing"
    rm -f "$tmp"
    stamp=()
    for url in ${LUMORA_SIGN_TIMESTAMP_URL:-}; do stamp+=(-ts "$url"); done
    if [ -n "$pfx" ]; then
      osslsigncode sign -pkcs12 "$pfx" -readpass /dev/fd/3 3< <(password) -h sha256 -n "Lumora" \
        "${stamp[@]}" -in "$file" -out "$tmp" >/dev/null || signed=no
    else
      make_test_certificate
      osslsigncode sign -certs "$dir/test.crt" -key "$dir/test.key" -h sha256 -n "Lumora" \
        "${stamp[@]}" -in "$file" -out "$tmp" >/dev/null || signed=no
    fi
    if [ "${signed:-}" = no ]; then
      rm -f "$tmp"
      if [ ${#stamp[@]} -gt 0 ]; then
        echo "sign: signing $file failed (is the timestamp authority in LUMORA_SIGN_TIMESTAMP_URL reachable?)" >&2
      else
        echo "sign: signing $file failed" >&2
      fi
      exit 1
    fi
    mv -f "$tmp" "$file"
    ;;
  *)
    echo "usage: sign.sh init DIR | sign DIR FILE" >&2
    exit 2
    ;;
esac
