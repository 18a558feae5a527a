"""What the save scripts share: a headless seeded game, the seeds they start from, and the save read
back as plain rows. Imported by scripts/fault-test and scripts/powercut-test."""
import os
import sqlite3
import subprocess

EPOCH = "1767225600"
SAVE = "kobar.db"
SIDE_FILES = ("", "-wal", "-shm", "-journal")

# A player who has finished all forty levels with coins and gold to spend: the run starts the
# campaign over, buys upgrades, and wins and loses battles.
RETURNING_SQL = """
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
  INSERT OR REPLACE INTO level_completion
    SELECT w || '_level' || i, 1 FROM n,
      (SELECT 'worldA_ID' AS w UNION SELECT 'worldB_ID' UNION SELECT 'worldC_ID' UNION SELECT 'worldD_ID');
  UPDATE store_balances SET balance = 3000 WHERE item_id = 'coins';
  UPDATE store_balances SET balance = 40 WHERE item_id = 'gold';
"""


def write_config(work):
    """No profile server: the run is the same every time."""
    path = os.path.join(work, "config.json")
    with open(path, "w") as f:
        f.write('{"profileServerBaseUrl": "offline"}\n')
    return path


def game_command(game, config, data_dir, frames, autoplay=True):
    cmd = [game, "--headless", "--config", config, "--epoch", EPOCH, "--frames", str(frames),
           "--data-dir", data_dir]
    if autoplay:
        cmd += ["--autoplay", "--campaign"]
    return cmd


def make_seed(game, config, folder, kind):
    """`new`: no save at all; `returning`: the player above."""
    os.makedirs(folder, exist_ok=True)
    if kind == "new":
        return
    subprocess.run(game_command(game, config, folder, 1, autoplay=False), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    db = sqlite3.connect(os.path.join(folder, SAVE))
    db.executescript(RETURNING_SQL)
    db.commit()
    db.close()


def save_files(folder):
    return [os.path.join(folder, SAVE + s) for s in SIDE_FILES]


def read_state(path):
    """Every row of every table, in order, or None when the file cannot be read; with the verdict
    of integrity_check."""
    if not os.path.exists(path):
        return "missing", None
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        tables = [r[0] for r in db.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        rows = {t: sorted(db.execute('SELECT * FROM "%s"' % t).fetchall(), key=repr) for t in tables}
        db.close()
        return verdict, rows
    except sqlite3.DatabaseError as e:
        return "unreadable (%s)" % e, None


def summary(rows):
    """The numbers a player cares about, for reports."""
    if rows is None:
        return "nothing"
    def get(table, key, column=1):
        for r in rows.get(table, []):
            if r[0] == key:
                return r[column]
        return 0
    levels = sum(1 for r in rows.get("level_completion", []) if r[1] == 1)
    kills = get("settings", "total_number_of_kills", 2)
    return "coins %s, gold %s, levels %d, kills %s" % (get("store_balances", "coins"),
                                                       get("store_balances", "gold"), levels, kills)
