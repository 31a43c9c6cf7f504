#!/usr/bin/env bash
# Validates AppStream metainfo files with the validator of the system (0.16 on Debian 12, 1.0 on
# Debian 13), failing on any issue but one: url-homepage-missing, since the project has no public
# home page yet and inventing an address would be worse. Usage: metainfo.sh FILE...
set -euo pipefail
for file in "$@"; do
  report=$(appstreamcli validate --no-net --no-color "$file" 2>&1) || true
  # Issue lines look like "W: org.poisels.Poisel:9: tag-name details"; E, W and I lines fail,
  # pedantic (P) ones are shown.
  issues=$(grep -E '^[EWI]: ' <<<"$report" | grep -v ' url-homepage-missing' || true)
  # 0.16 does not know the developer tag that 1.0 asks for in place of developer_name.
  issues=$(grep -vE '^I: .* unknown-tag developer$' <<<"$issues" || true)
  [[ -z "$issues" ]] || { echo "$report" >&2; echo "FAIL: $(basename "$file")" >&2; exit 1; }
  echo "$(basename "$file"): valid$(grep -q url-homepage-missing <<<"$report" && echo ', but for the missing home page')"
done
