// The game's rules on the server: every write of a saved game, a score or an achievement goes
// through these functions, as the signed-in player, checked like any outside input. The saved
// games follow the same rule on every kind of cloud the game has:
//  - a commit from the current revision becomes the next one; the unique index on
//    (ownerId, name, revision) lets only one of two racing commits take it;
//  - a commit from an older revision (or one that lost that race) waits beside the current one
//    as a SaveConflict, for the next open to settle;
//  - a commit from a revision this cloud never had is refused (code 409);
//  - an open settles: by longestPlaytime the version played longest, by mostRecentlySaved the one
//    committed last, the current one winning a tie; each other version becomes NAME~other-N.
'use strict';

const CONFLICT = 409;
const BAD = Parse.Error.VALIDATION_ERROR;
const maxSaveBytes = 3 * 1024 * 1024;
const maxDescriptionBytes = 1000;
const maxOtherVersions = 4;
const otherMark = '~other-';
const master = { useMasterKey: true };

// A fault inside a function is logged with where it happened; the caller gets a plain refusal.
function define(name, handler) {
  Parse.Cloud.define(name, async req => {
    try {
      return await handler(req);
    } catch (e) {
      if (e instanceof Parse.Error) throw e;
      console.error(`cloud function ${name} failed:`, e && e.stack ? e.stack : e);
      throw new Parse.Error(Parse.Error.INTERNAL_SERVER_ERROR, `${name} failed inside the server`);
    }
  });
}

function bad(message) {
  return new Parse.Error(BAD, message);
}

function requireUser(req) {
  if (!req.user) throw new Parse.Error(Parse.Error.INVALID_SESSION_TOKEN, 'sign in first');
  return req.user.id;
}

function param(req, key, type) {
  const v = req.params[key];
  if (type === 'integer' ? !Number.isSafeInteger(v) : typeof v !== type)
    throw bad(`"${key}" is missing or of the wrong type`);
  return v;
}

const isSaveName = s => typeof s === 'string' && /^[A-Za-z0-9._~-]{1,100}$/.test(s);
const isId = s => typeof s === 'string' && /^[A-Za-z0-9._-]{1,128}$/.test(s);
function isDescription(s) {
  if (typeof s !== 'string' || Buffer.byteLength(s, 'utf8') > maxDescriptionBytes) return false;
  // Lone surrogates do not survive UTF-8; control characters other than line breaks are refused.
  return !/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/.test(s) && s.isWellFormed();
}
function isBase64Save(s) {
  if (typeof s !== 'string' || s.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(s)) return false;
  const padding = s.endsWith('==') ? 2 : s.endsWith('=') ? 1 : 0;
  return (s.length / 4) * 3 - padding <= maxSaveBytes;
}

function ownerOnly(ownerId) {
  const acl = new Parse.ACL();
  acl.setReadAccess(ownerId, true);
  acl.setWriteAccess(ownerId, true);
  return acl;
}

function otherName(name, n) {
  const suffix = `${otherMark}${n}`;
  return name.substring(0, 100 - suffix.length) + suffix;
}

function otherDescription(d) {
  let text = 'Other version: ' + d;
  let buf = Buffer.from(text, 'utf8');
  if (buf.length <= maxDescriptionBytes) return text;
  let end = maxDescriptionBytes;
  while (end > 0 && (buf[end] & 0xc0) === 0x80) --end;
  return buf.subarray(0, end).toString('utf8');
}

function metadata(name, v) {
  return {
    name,
    description: v ? v.get('description') : '',
    playedTimeMs: v ? v.get('playedMs') : 0,
    modifiedUnixMs: v ? v.get('modifiedMs') : 0,
    revision: v ? v.get('revision') : 0,
  };
}

async function currentVersion(ownerId, name) {
  const q = new Parse.Query('SaveVersion');
  q.equalTo('ownerId', ownerId).equalTo('name', name).descending('revision');
  return q.first(master);
}

const isDuplicate = e => e && e.code === Parse.Error.DUPLICATE_VALUE;

// Writes revision `revision` of a saved game; false when another write took that revision first.
async function writeVersion(ownerId, name, revision, v) {
  const o = new Parse.Object('SaveVersion');
  o.set({ ownerId, name, revision, data: v.data, playedMs: v.playedMs, description: v.description,
    modifiedMs: v.modifiedMs });
  o.setACL(ownerOnly(ownerId));
  try {
    await o.save(null, master);
  } catch (e) {
    if (isDuplicate(e)) return null;
    throw e;
  }
  // Older revisions are no longer read; keep the one before for a reader in flight.
  const old = new Parse.Query('SaveVersion');
  old.equalTo('ownerId', ownerId).equalTo('name', name).lessThan('revision', revision - 1);
  old.find(master).then(list => Parse.Object.destroyAll(list, master)).catch(() => {});
  return o;
}

async function keepBeside(ownerId, name, v) {
  const c = new Parse.Object('SaveConflict');
  c.set({ ownerId, name, data: v.data, playedMs: v.playedMs, description: v.description,
    modifiedMs: v.modifiedMs });
  c.setACL(new Parse.ACL());
  await c.save(null, master);
}

const versionOf = o => ({
  data: o.get('data'), playedMs: o.get('playedMs'), description: o.get('description'),
  modifiedMs: o.get('modifiedMs'),
});

// Writes a version not kept as NAME~other-N: a free slot, else the one holding the oldest.
async function keepOther(ownerId, name, v) {
  for (let attempt = 0; attempt < 8; ++attempt) {
    let slot = 0, oldest = Infinity, at = null;
    for (let n = 1; n <= maxOtherVersions; ++n) {
      const cur = await currentVersion(ownerId, otherName(name, n));
      if (!cur) { slot = n; at = null; break; }
      if (cur.get('modifiedMs') < oldest) { oldest = cur.get('modifiedMs'); slot = n; at = cur; }
    }
    const as = otherName(name, slot);
    const written = await writeVersion(ownerId, as, at ? at.get('revision') + 1 : 1,
      { ...v, description: otherDescription(v.description) });
    if (written) return as;
  }
  throw new Parse.Error(Parse.Error.INTERNAL_SERVER_ERROR, `cannot set aside a version of "${name}"`);
}

define('commitSave', async req => {
  const ownerId = requireUser(req);
  const name = param(req, 'name', 'string');
  const base = param(req, 'baseRevision', 'integer');
  const playedMs = param(req, 'playedTimeMs', 'integer');
  const description = param(req, 'description', 'string');
  const data = param(req, 'data', 'string');
  if (!isSaveName(name)) throw bad("a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
  if (!isBase64Save(data)) throw bad('"data" must be base64 of at most 3 MiB');
  if (playedMs < 0 || base < 0) throw bad('played time and revision cannot be negative');
  if (!isDescription(description)) throw bad('a description is at most 1000 bytes of text');
  const v = { data, playedMs, description, modifiedMs: Date.now() };
  for (;;) {
    const cur = await currentVersion(ownerId, name);
    const current = cur ? cur.get('revision') : 0;
    if (base > current)
      throw new Parse.Error(CONFLICT, `saved game "${name}" was committed from revision ${base}, which this ` +
        `cloud never had (it is at revision ${current}); open it again`);
    if (base === current) {
      const written = await writeVersion(ownerId, name, current + 1, v);
      if (written) return { metadata: metadata(name, written) };
      continue; // another device took that revision: this commit now comes from an older one
    }
    await keepBeside(ownerId, name, v);
    return { metadata: { ...metadata(name, null), name, description, playedTimeMs: playedMs,
      modifiedUnixMs: v.modifiedMs, revision: current } };
  }
});

define('openSave', async req => {
  const ownerId = requireUser(req);
  const name = param(req, 'name', 'string');
  const policy = param(req, 'policy', 'string');
  if (!isSaveName(name)) throw bad("a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
  if (policy !== 'longestPlaytime' && policy !== 'mostRecentlySaved')
    throw bad('"policy" is longestPlaytime or mostRecentlySaved');
  for (let attempt = 0; attempt < 16; ++attempt) {
    const cur = await currentVersion(ownerId, name);
    const q = new Parse.Query('SaveConflict');
    q.equalTo('ownerId', ownerId).equalTo('name', name).ascending('createdAt').limit(100);
    const found = await q.find(master);
    if (found.length === 0) return { metadata: metadata(name, cur), data: cur ? cur.get('data') : '' };
    // Claim each competing version by deleting it: only one settling open gets it.
    const claimed = [];
    for (const c of found) {
      try {
        await c.destroy(master);
        claimed.push(versionOf(c));
      } catch (e) {
        if (e.code !== Parse.Error.OBJECT_NOT_FOUND) throw e;
      }
    }
    if (claimed.length === 0) continue;
    const versions = cur ? [versionOf(cur), ...claimed] : claimed;
    let keep = 0;
    for (let i = 1; i < versions.length; ++i) {
      const a = versions[i], b = versions[keep];
      const better = policy === 'longestPlaytime' && a.playedMs !== b.playedMs ? a.playedMs > b.playedMs
        : a.modifiedMs > b.modifiedMs;
      if (better) keep = i;
    }
    if (cur && keep === 0) {
      for (let i = 1; i < versions.length; ++i) await keepOther(ownerId, name, versions[i]);
      continue;
    }
    const written = await writeVersion(ownerId, name, cur ? cur.get('revision') + 1 : 1, versions[keep]);
    if (!written) {
      // A commit took the revision meanwhile: the claimed versions wait again.
      for (const v of claimed) await keepBeside(ownerId, name, v);
      continue;
    }
    for (let i = 0; i < versions.length; ++i) if (i !== keep) await keepOther(ownerId, name, versions[i]);
  }
  const cur = await currentVersion(ownerId, name);
  return { metadata: metadata(name, cur), data: cur ? cur.get('data') : '' };
});

define('listSaves', async req => {
  const ownerId = requireUser(req);
  const q = new Parse.Query('SaveVersion');
  q.equalTo('ownerId', ownerId).descending('revision').limit(10000).select(
    'name', 'revision', 'playedMs', 'description', 'modifiedMs');
  const latest = new Map();
  for (const o of await q.find(master)) if (!latest.has(o.get('name'))) latest.set(o.get('name'), o);
  const saves = [...latest.values()].map(o => metadata(o.get('name'), o));
  saves.sort((a, b) => b.modifiedUnixMs - a.modifiedUnixMs || (a.name < b.name ? -1 : 1));
  return { saves: saves.slice(0, 1000) };
});

define('deleteSave', async req => {
  const ownerId = requireUser(req);
  const name = param(req, 'name', 'string');
  if (!isSaveName(name)) throw bad("a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
  let removed = 0;
  for (const cls of ['SaveVersion', 'SaveConflict']) {
    const q = new Parse.Query(cls);
    q.equalTo('ownerId', ownerId).equalTo('name', name).limit(1000);
    const list = await q.find(master);
    removed += list.length;
    await Parse.Object.destroyAll(list, master);
  }
  if (removed === 0) throw new Parse.Error(Parse.Error.OBJECT_NOT_FOUND, `no saved game "${name}"`);
  return {};
});

// Keeps the larger value; the unique index makes a racing first write of the same row retry.
async function raise(cls, keyField, ownerId, key, field, value, extra, acl) {
  for (let attempt = 0; attempt < 8; ++attempt) {
    const q = new Parse.Query(cls);
    q.equalTo('ownerId', ownerId).equalTo(keyField, key);
    let o = await q.first(master);
    if (o && o.get(field) >= value) return o;
    if (!o) {
      o = new Parse.Object(cls);
      o.set({ ownerId, [keyField]: key });
      o.setACL(acl);
    }
    o.set(field, value);
    o.set(extra(o));
    try {
      return await o.save(null, master);
    } catch (e) {
      if (!isDuplicate(e)) throw e;
    }
  }
  throw new Parse.Error(Parse.Error.INTERNAL_SERVER_ERROR, 'too many writes at once');
}

define('reportScore', async req => {
  const ownerId = requireUser(req);
  const board = param(req, 'board', 'string');
  const score = param(req, 'score', 'integer');
  if (!isId(board)) throw bad('a leaderboard id is 1 to 128 of A-Z a-z 0-9 - . _');
  const acl = new Parse.ACL();
  acl.setPublicReadAccess(true);
  await raise('Score', 'board', ownerId, board, 'best', score, () => ({ modifiedMs: Date.now() }), acl);
  return {};
});

define('reportAchievement', async req => {
  const ownerId = requireUser(req);
  const id = param(req, 'id', 'string');
  const progress = param(req, 'progress', 'number');
  if (!isId(id)) throw bad('an achievement id is 1 to 128 of A-Z a-z 0-9 - . _');
  if (!(progress >= 0 && progress <= 100)) throw bad('progress is a percentage, 0 to 100');
  await raise('Achievement', 'achievement', ownerId, id, 'progress', progress,
    o => ({ unlockedMs: o.get('unlockedMs') || (progress >= 100 ? Date.now() : 0) }), ownerOnly(ownerId));
  return {};
});

define('achievements', async req => {
  const ownerId = requireUser(req);
  const q = new Parse.Query('Achievement');
  q.equalTo('ownerId', ownerId).ascending('achievement').limit(10000);
  const list = await q.find(master);
  return { achievements: list.map(o => ({ id: o.get('achievement'), progress: o.get('progress'),
    unlockedUnixMs: o.get('unlockedMs') || 0 })) };
});

define('standings', async req => {
  const ownerId = requireUser(req);
  const boards = req.params.boards;
  if (!Array.isArray(boards) || boards.length > 100 || !boards.every(b => typeof b === 'string'))
    throw bad('"boards" must be a list of at most 100 ids');
  const out = [];
  for (const board of boards) {
    const mine = await new Parse.Query('Score').equalTo('ownerId', ownerId).equalTo('board', board).first(master);
    const players = await new Parse.Query('Score').equalTo('board', board).count(master);
    let rank = 0;
    if (mine) rank = 1 + await new Parse.Query('Score').equalTo('board', board)
      .greaterThan('best', mine.get('best')).count(master);
    out.push({ board, hasScore: !!mine, best: mine ? mine.get('best') : 0, rank, players });
  }
  return { standings: out };
});

// A page of a leaderboard, best first; a tie goes to the score posted first.
define('topScores', async req => {
  requireUser(req);
  const board = param(req, 'board', 'string');
  const offset = param(req, 'offset', 'integer');
  const limit = param(req, 'limit', 'integer');
  if (!isId(board) || offset < 0 || offset > 10000 || limit < 1 || limit > 100)
    throw bad('a page is a board id, an offset up to 10000 and 1 to 100 entries');
  const q = new Parse.Query('Score');
  q.equalTo('board', board).descending('best').addAscending('modifiedMs').skip(offset).limit(limit);
  const list = await q.find(master);
  return { scores: list.map((o, i) => ({ rank: offset + i + 1, player: o.get('ownerId'), score: o.get('best') })) };
});

// A player's name is what the game shows: printable text, at most 40 bytes.
Parse.Cloud.beforeSave(Parse.User, req => {
  const name = req.object.get('displayName');
  if (name === undefined) return;
  if (typeof name !== 'string' || name.length === 0 || Buffer.byteLength(name, 'utf8') > 40 ||
      /[\u0000-\u001f\u007f-\u009f]/.test(name) || name.trim() === '')
    throw bad('a player name is 1 to 40 characters of printable text');
});
