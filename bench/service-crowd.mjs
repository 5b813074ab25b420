// A crowd on one service: CLIENTS keep-alive connections each polling GET /me every POLL_MS
// (as open chat conversations do), SLOW connections sending one header line a second and
// never finishing (slowloris), and meanwhile a new connection every PROBE_MS asking GET /me
// once. Prints how many polls were answered and the new connections' latency percentiles.
// Loopback only; bounded by DURATION_MS.
import net from 'node:net';

const port = Number(process.env.PORT);
const token = process.env.TOKEN;
const clients = Number(process.env.CLIENTS ?? 1000);
const slow = Number(process.env.SLOW ?? 300);
const pollMs = Number(process.env.POLL_MS ?? 4000);
const probeMs = Number(process.env.PROBE_MS ?? 50);
const durationMs = Number(process.env.DURATION_MS ?? 30000);
const request = `GET /me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer ${token}\r\n\r\n`;

const sockets = [];
let sent = 0;
let answered = 0;
let failed = 0;
let stopping = false;

// Counts complete answers on one connection (bodies are small; Content-Length frames them).
function onAnswers(socket, onAnswer) {
  let buffer = '';
  socket.on('data', (chunk) => {
    buffer += chunk.toString('latin1');
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/content-length: (\d+)/i.exec(buffer.slice(0, end))?.[1] ?? 0);
      if (buffer.length < end + 4 + length) return;
      const status = Number(buffer.slice(9, 12));
      buffer = buffer.slice(end + 4 + length);
      onAnswer(status);
    }
  });
}

function pollingClient(index) {
  const socket = net.connect(port, '127.0.0.1');
  sockets.push(socket);
  let outstanding = false;
  const poll = () => {
    if (stopping) return;
    if (outstanding) failed++; // the previous poll was never answered
    outstanding = true;
    sent++;
    socket.write(request);
  };
  onAnswers(socket, (status) => {
    outstanding = false;
    if (status === 200) answered++;
    else failed++;
  });
  socket.on('error', () => {});
  socket.on('close', () => {
    if (!stopping) failed++;
  });
  socket.on('connect', () => {
    // Spread the first polls over one interval, as real clients are.
    setTimeout(() => {
      poll();
      const timer = setInterval(poll, pollMs);
      socket.on('close', () => clearInterval(timer));
    }, (index * pollMs) / clients);
  });
}

function slowClient() {
  const socket = net.connect(port, '127.0.0.1');
  sockets.push(socket);
  socket.on('error', () => {});
  let line = 0;
  socket.on('connect', () => {
    socket.write('GET /me HTTP/1.1\r\nHost: 127.0.0.1\r\n');
    const timer = setInterval(() => socket.write(`X-Slow-${line++}: x\r\n`), 1000);
    socket.on('close', () => {
      clearInterval(timer);
      // A closed slow client comes back at once, as an attacker's would.
      if (!stopping) slowClient();
    });
  });
}

const latencies = [];
let probeFailures = 0;
function probe() {
  const started = process.hrtime.bigint();
  const socket = net.connect(port, '127.0.0.1');
  let done = false;
  const finish = (ok) => {
    if (done) return;
    done = true;
    if (ok) latencies.push(Number(process.hrtime.bigint() - started) / 1e6);
    else probeFailures++;
    socket.destroy();
  };
  socket.setTimeout(5000, () => finish(false));
  socket.on('error', () => finish(false));
  socket.on('connect', () => socket.write(request));
  onAnswers(socket, (status) => finish(status === 200));
}

for (let i = 0; i < slow; i++) slowClient();
for (let i = 0; i < clients; i++) pollingClient(i);
// Probes start once the crowd is connected and polling.
setTimeout(() => {
  const probes = setInterval(probe, probeMs);
  setTimeout(() => {
    clearInterval(probes);
    stopping = true;
    setTimeout(report, 1000);
  }, durationMs - pollMs);
}, pollMs);

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN;
}

function report() {
  const sorted = [...latencies].sort((a, b) => a - b);
  const ratio = sent ? (100 * answered) / sent : 0;
  console.log(
    `polling clients: ${clients} every ${pollMs} ms, ${slow} slow clients; polls answered ` +
      `${answered} of ${sent} (${ratio.toFixed(1)} %), unanswered or failed ${failed}   goal: all`,
  );
  console.log(
    `new connections: ${sorted.length} answered, ${probeFailures} failed; ` +
      `p50 ${percentile(sorted, 50).toFixed(1)} ms, p99 ${percentile(sorted, 99).toFixed(1)} ms, ` +
      `max ${sorted.at(-1)?.toFixed(1)} ms   goal: p99 within 100 ms`,
  );
  for (const s of sockets) s.destroy();
  process.exit(0);
}
