// Reads back, with the server's own JavaScript client library, what the game wrote, and writes
// a version and a score for the game to read. Signs in with the account key the game made; the
// key, the address and what to expect come in the environment, never on the command line.
//   CLOUD_URL CLOUD_APP_ID CLOUD_ACCOUNT_KEY CLOUD_SAVE CLOUD_BOARD EXPECT_DATA (base64) EXPECT_SCORE
'use strict';
const { createRequire } = require('module');
const path = require('path');
const serverDir = process.env.CLOUD_SERVER_DIR;
const Parse = createRequire(path.join(serverDir, 'package.json'))('parse/node');

function check(ok, what) {
  if (!ok) {
    console.error(`sdk-interop: ${what}`);
    process.exit(1);
  }
}

(async () => {
  const env = process.env;
  Parse.initialize(env.CLOUD_APP_ID);
  Parse.serverURL = env.CLOUD_URL;
  const user = await Parse.User.logInWith('anonymous', { authData: { id: env.CLOUD_ACCOUNT_KEY } });
  const opts = { sessionToken: user.getSessionToken() };

  // The saved game as stored objects, and through the game's function.
  const stored = await new Parse.Query('SaveVersion').equalTo('name', env.CLOUD_SAVE).descending('revision').first(opts);
  check(stored, 'the game\'s saved game is not among the player\'s objects');
  check(stored.get('data') === env.EXPECT_DATA, 'the stored bytes differ from what the game wrote');
  check(stored.getACL().getReadAccess(user.id) && !stored.getACL().getPublicReadAccess(), 'the saved game is not the player\'s alone');
  const opened = await Parse.Cloud.run('openSave', { name: env.CLOUD_SAVE, policy: 'longestPlaytime' }, opts);
  check(opened.data === env.EXPECT_DATA, 'openSave gives other bytes');

  const score = await new Parse.Query('Score').equalTo('board', env.CLOUD_BOARD).equalTo('ownerId', user.id).first(opts);
  check(score && score.get('best') === Number(env.EXPECT_SCORE), 'the game\'s score is not on the board');

  // What the game reads next.
  const written = await Parse.Cloud.run('commitSave', {
    name: env.CLOUD_SAVE, baseRevision: opened.metadata.revision, playedTimeMs: opened.metadata.playedTimeMs + 60000,
    description: 'written by the library', data: Buffer.from('from the library').toString('base64'),
  }, opts);
  await Parse.Cloud.run('reportScore', { board: env.CLOUD_BOARD, score: Number(env.EXPECT_SCORE) + 1 }, opts);
  console.log(JSON.stringify({ revision: written.metadata.revision, user: user.id }));
})().catch(e => {
  console.error('sdk-interop:', e && e.message ? e.message : e);
  process.exit(1);
});
