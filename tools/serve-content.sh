#!/usr/bin/env bash
# Serves a folder made by `lexipic-content export-server` over HTTP on 127.0.0.1 with nginx, in the
# foreground, until Ctrl-C or SIGTERM. No root needed: the configuration, the pid file and nginx's
# temporary folders live in a fresh temporary folder that is removed at the end.
#
#   tools/serve-content.sh DIR [PORT]      (PORT defaults to 8080)
#   ./play --content-server http://127.0.0.1:PORT/
#
# nginx is Debian's package (tools/setup.sh installs it). Exit codes: 2 wrong usage, 1 nginx missing
# or refusing to start (the port taken, say), otherwise nginx's own.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [PORT]" >&2
  exit 2
fi
if [ ! -d "$1" ]; then
  echo "$0: $1 is not a folder" >&2
  exit 2
fi
dir=$(cd "$1" && pwd)
port=${2:-8080}
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "$0: PORT must be a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi
# The folder goes into the configuration inside double quotes.
if [[ $dir == *[\"\\\$\;{}]* ]]; then
  echo "$0: the folder's path holds a character nginx's configuration cannot quote: $dir" >&2
  exit 2
fi
[ -f "$dir/index.html" ] || echo "$0: warning: $dir has no index.html; the game's host check will fail" >&2

nginx=$(command -v nginx || true)
# Debian puts it in /usr/sbin, which is not on every user's PATH.
if [ -z "$nginx" ] && [ -x /usr/sbin/nginx ]; then nginx=/usr/sbin/nginx; fi
if [ -z "$nginx" ]; then
  echo "$0: nginx is not installed (tools/setup.sh installs it: apt-get install nginx)" >&2
  exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lexipic-nginx.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cat >"$tmp/nginx.conf" <<EOF
daemon off;
# One process, as the user who started it: no worker switching to another user who could not read DIR.
master_process off;
pid $tmp/nginx.pid;
error_log stderr warn;
events { worker_connections 512; }
http {
  access_log off;
  client_body_temp_path $tmp/body;
  proxy_temp_path $tmp/proxy;
  fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi;
  scgi_temp_path $tmp/scgi;
  types {
    text/html html;
    application/json json;
    image/png png;
    image/jpeg jpg jpeg;
  }
  default_type application/octet-stream;
  charset utf-8;
  charset_types application/json;
  sendfile on;
  tcp_nodelay on;
  keepalive_timeout 65s;
  keepalive_requests 10000;
  server {
    listen 127.0.0.1:$port;
    server_name localhost;
    root "$dir";
    index index.html;
    autoindex off;
  }
}
EOF

echo "Serving $dir at http://127.0.0.1:$port/ (Ctrl-C stops)" >&2
"$nginx" -p "$tmp" -c "$tmp/nginx.conf" -e stderr &
pid=$!
status=0
wait "$pid" || status=$?
pid=
exit "$status"
