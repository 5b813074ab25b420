// Waits until a port of 127.0.0.1 can be bound: node e2e/wait-for-port.mjs PORT
// The journeys' servers use fixed ports inside the kernel's range for outgoing connections, so a
// connection of an earlier test may have left one of them in TIME-WAIT, which refuses a bind for
// up to a minute. Waiting here keeps such a leftover from failing the whole run.
import { createServer } from 'node:net';

const port = Number(process.argv[2]);
const LIMIT_MS = 90_000;

const canBind = () =>
  new Promise((resolve) => {
    const probe = createServer();
    probe.once('error', () => resolve(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
  });

const start = Date.now();
let noted = false;
while (!(await canBind())) {
  if (Date.now() - start > LIMIT_MS) {
    console.error(`127.0.0.1:${port} stays taken: stop whatever uses it and try again`);
    process.exit(1);
  }
  if (!noted) console.error(`127.0.0.1:${port} is still held by an earlier connection: waiting`);
  noted = true;
  await new Promise((r) => setTimeout(r, 500));
}
