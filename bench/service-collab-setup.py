"""Sets up the collaboration benchmark on a running service: 100 users with chat keys in 20
teams of five, and one organisation whose first member has access to 500 mandates. Writes the
tokens and conversation ids the wrk scripts read."""
import base64
import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import urllib.request

BASE, OUTBOX, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
USERS, TEAMS, MANDATES = 100, 20, 500


def call(method, path, body=None, token=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(BASE + path, data=data, method=method)
    if data is not None:
        req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(req) as res:
        return json.loads(res.read() or b"{}")


def b64(n):
    return base64.b64encode(os.urandom(n)).decode()


def public_key():
    pem = subprocess.run(["openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout"],
                         capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "ec", "-pubout", "-outform", "DER"], input=pem,
                         capture_output=True, check=True).stdout
    return base64.b64encode(der).decode()


def code_for(email):
    files = sorted(f for f in glob.glob(OUTBOX + "/*.txt")
                   if open(f).readline().strip() == "To: " + email)
    return re.search(r"^\d{6}$", open(files[-1]).read(), re.M).group(0)


def user(i):
    email = f"chat{i}@example.ch"
    ch = call("POST", "/auth/register", {"email": email, "authKey": f"{i:064x}"})["challengeId"]
    signed = call("POST", "/auth/verify", {"challengeId": ch, "code": code_for(email)})
    token = signed["token"]
    call("PUT", "/chat/keys", {"publicKey": public_key(), "wrappedPrivate": b64(154),
                               "wrapIv": b64(12), "kdfSalt": b64(16), "kdfIterations": 600000},
         token)
    return {"id": signed["user"]["id"], "token": token}


def grant(uid):
    return {"userId": uid, "wrappedKey": b64(48), "wrapIv": b64(12)}


with concurrent.futures.ThreadPoolExecutor(8) as pool:
    users = list(pool.map(user, range(USERS)))

pairs = []  # token and conversation of every member of every team
for t in range(TEAMS):
    members = users[t * 5:(t + 1) * 5]
    conv = call("POST", "/chat/conversations",
                {"kind": "team", "nameCt": b64(40), "nameIv": b64(12),
                 "keys": [grant(m["id"]) for m in members]}, members[0]["token"])["id"]
    pairs += [(m["token"], conv) for m in members]
with open(WORK + "/pairs", "w") as f:
    f.writelines(f"{token} {conv}\n" for token, conv in pairs)

owner = users[0]
call("POST", "/org", {"name": "Bench AG", "key": {"wrappedKey": b64(48), "wrapIv": b64(12)}},
     owner["token"])
for m in users[1:5]:
    call("POST", "/org/members", {"userId": m["id"], "role": "member",
                                  "keys": [{"version": 1, "wrappedKey": b64(48),
                                            "wrapIv": b64(12)}]}, owner["token"])


def mandate(_):
    access = [{"userId": m["id"], "role": "manager" if m is owner else "viewer"}
              for m in users[:5]]
    call("POST", "/mandates", {"nameCt": b64(40), "nameIv": b64(12), "dataCt": b64(2000),
                               "dataIv": b64(12), "keys": [grant(m["id"]) for m in users[:5]],
                               "access": access}, owner["token"])


with concurrent.futures.ThreadPoolExecutor(4) as pool:
    list(pool.map(mandate, range(MANDATES)))
with open(WORK + "/mandate-token", "w") as f:
    f.write(owner["token"] + "\n")
print(f"users: {USERS}, conversations: {TEAMS}, mandates: {MANDATES}")
